#pragma once

#include "core/di/notifier_provider.h"

#include <QString>

#include <optional>

namespace brelvo {

// The id of the site this device works for; none until a site is chosen.
class CurrentSiteIdNotifier : public Notifier<std::optional<QString>> {
public:
    void set(std::optional<QString> siteId) { setState(std::move(siteId)); }

protected:
    std::optional<QString> build(Ref&) override { return std::nullopt; }
};

inline const NotifierProvider<CurrentSiteIdNotifier> currentSiteIdProvider;

}  // namespace brelvo
