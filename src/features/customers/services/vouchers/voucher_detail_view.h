#pragma once

// What the voucher's page shows of its reads: the voucher, the foot's actions it allows, its
// batch button and its ledger.

#include "features/customers/model/voucher.h"
#include "features/customers/services/record_page_view.h"

namespace brelvo {

// Which of the foot's actions a voucher offers: "Re-enable" for a voided one, "Void voucher" for
// one that can still be spent, "Delete" for one nothing was taken from.
struct VoucherActions {
    bool reenable = false;
    bool voidIt = false;
    bool remove = false;

    static VoucherActions of(const Voucher& voucher)
    {
        return VoucherActions{.reenable = voucher.status == VoucherStatus::cancelled,
                              .voidIt = voucher.status == VoucherStatus::active
                                        || voucher.status == VoucherStatus::partialUsed,
                              .remove = !(voucher.currentValue < voucher.originalValue)};
    }
    bool any() const { return reenable || voidIt || remove; }
    bool operator==(const VoucherActions&) const = default;
};

struct VoucherDetailView : RecordPageView<Voucher> {
    VoucherActions actions{};  // none offered while no voucher is shown
    bool batch = false;        // "View Batch", for a voucher issued in one

    static VoucherDetailView of(const AsyncValue<std::optional<Voucher>>& read)
    {
        VoucherDetailView view{RecordPageView::of(read, ReadFailureWords::afterLead(QStringLiteral("Error: ")),
                                                  QStringLiteral("Voucher not found")),
                               {},
                               false};
        if (view.record) {
            view.actions = VoucherActions::of(*view.record);
            view.batch = view.record->batchId.has_value();
        }
        return view;
    }
    bool operator==(const VoucherDetailView&) const = default;
};

// The voucher's ledger.
inline RecordEntriesView<VoucherTransaction> voucherLedgerView(const AsyncValue<QList<VoucherTransaction>>& read)
{
    return RecordEntriesView<VoucherTransaction>::of(read, ReadFailureWords::afterLead(QStringLiteral("Error: ")),
                                                     QStringLiteral("No transactions recorded"),
                                                     QStringLiteral("Loading…"));
}

}  // namespace brelvo
