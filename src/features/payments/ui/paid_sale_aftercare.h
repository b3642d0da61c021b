#pragma once

// What follows a recorded payment: the gift vouchers the sale sold, the layby its receipt shows,
// and what the register prints by itself once paid.

#include "base/di/provider_container.h"
#include "features/customers/model/layby.h"
#include "features/customers/model/voucher.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// Read once, when a payment dialog opens.
struct WhenPaidPrints {
    bool receipt = false;
    bool docket = false;
    bool docketsAtStart = false;   // the docket prints as the terminal payment starts instead
};
WhenPaidPrints whenPaidPrintsNow(ProviderContainer& container);

struct LaybyForReceipt {
    std::optional<Layby> layby;
    std::optional<LaybyTransaction> transaction;
};

// Issues the current cart's gift vouchers and shows each one's preview while `screen` is shown.
// A failure is logged and shown as a warning; the payment goes on without vouchers.
QCoro::Task<QList<Voucher>> issueVouchersIfNeeded(ProviderContainer& container, QPointer<QWidget> screen);
// The current cart's layby with its newest event; a failure is logged and gives none.
QCoro::Task<LaybyForReceipt> fetchLaybyIfNeeded(ProviderContainer& container);

// Started without waiting, for the current cart; a failure is logged and shown on the danger
// snack bar with the printer's name and a Retry that prints the same sale again.
void startDocketPrint(ProviderContainer& container, bool autoOnly);
void startReceiptPrint(ProviderContainer& container, bool autoOnly, QList<Voucher> vouchers = {},
                       LaybyForReceipt layby = {});

// After a card payment is recorded: vouchers, then the when-paid docket (unless it printed as
// the payment started) and receipt.
QCoro::Task<void> afterCardPaymentRecorded(ProviderContainer& container, QPointer<QWidget> screen,
                                           WhenPaidPrints prints, LaybyForReceipt layby);

}  // namespace brelvo
