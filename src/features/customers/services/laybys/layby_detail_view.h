#pragma once

// What the layby page shows of its read. A re-read keeps the layby last read on screen, and so
// does a failure after one; the actions are offered on an active layby only.

#include "base/di/async_value.h"
#include "core/connectivity/staff_sentence.h"
#include "features/customers/model/layby.h"
#include "utils/log_categories.h"

#include <QString>

#include <optional>

namespace brelvo {

struct LaybyDetailView {
    enum class Body { loading, error, missing, layby };
    Body body = Body::loading;
    QString message{};   // "Loading…" or the failure's sentence; empty beside a layby or none
    std::optional<Layby> layby{};
    bool actions = false;   // Cancel and Take Payment

    static LaybyDetailView of(const AsyncValue<std::optional<Layby>>& read)
    {
        LaybyDetailView view;
        if (const std::optional<Layby>* loaded = read.latestValue()) {
            view.body = *loaded ? Body::layby : Body::missing;
            view.layby = *loaded;
            view.actions = *loaded && (*loaded)->status == LaybyStatus::active;
        } else if (read.hasError()) {
            view.body = Body::error;
            view.message = staffSentence(read.error(), QStringLiteral("Couldn't load the layby."), lcCustomers());
        } else {
            view.message = QStringLiteral("Loading…");
        }
        return view;
    }
    bool operator==(const LaybyDetailView&) const = default;
};

}  // namespace brelvo
