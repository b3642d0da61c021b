#pragma once

// What the layby page shows of its reads; the actions are offered on an active layby only.

#include "features/customers/model/layby.h"
#include "features/customers/services/record_page_view.h"

namespace brelvo {

struct LaybyDetailView : RecordPageView<Layby> {
    bool actions = false;   // Cancel and Take Payment

    static LaybyDetailView of(const AsyncValue<std::optional<Layby>>& read)
    {
        LaybyDetailView view{RecordPageView::of(read, ReadFailureWords::afterLead(QStringLiteral("Error: "))), false};
        view.actions = view.record && view.record->status == LaybyStatus::active;
        return view;
    }
    bool operator==(const LaybyDetailView&) const = default;
};

// The layby's payment history.
inline RecordEntriesView<LaybyTransaction> laybyHistoryView(const AsyncValue<QList<LaybyTransaction>>& read)
{
    return RecordEntriesView<LaybyTransaction>::of(read,
                                                   ReadFailureWords::afterLead(
                                                       QStringLiteral("Error loading history: ")),
                                                   QStringLiteral("No payment history yet."));
}

}  // namespace brelvo
