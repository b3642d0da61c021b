#pragma once

// What follows a recorded payment: the gift vouchers the sale sold, the layby its receipt shows,
// and what the register prints by itself once paid.

#include "base/di/provider_container.h"
#include "features/customers/model/layby.h"
#include "features/customers/model/voucher.h"
#include "features/pos/model/cart.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QCheckBox;

namespace brelvo {

// "Keep order open": ticked as the setting is now, a tick keeps a fully paid order as the current
// cart instead of starting a new one.
QCheckBox* keepOrderOpenBox(ProviderContainer& container);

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
// The current cart's layby record; a failure is logged and gives none. The receipt's event is
// the payment's own (`laybyAfterPayment`), never the record's last, which lags the cart.
QCoro::Task<LaybyForReceipt> fetchLaybyIfNeeded(ProviderContainer& container);

// Started without waiting, for the current cart; a failure is logged and shown on the danger
// snack bar with the printer's name and a Retry that prints the same sale again.
void startDocketPrint(ProviderContainer& container, bool autoOnly);
void startReceiptPrint(ProviderContainer& container, bool autoOnly, QList<Voucher> vouchers = {},
                       LaybyForReceipt layby = {});

// The layby as the current cart's latest payment leaves it, for that payment's receipt: the
// cart holds every payment of its layby at once, while the layby's own record learns of one only
// once it is sent. The payment is a deposit when nothing was paid before it, a completion when it
// leaves nothing owing.
LaybyForReceipt laybyAfterPayment(const Layby& layby, const Cart& cart);
// The receipt that prints by itself after a recorded payment (`autoOnly`): for a sale paid in
// parts only once it is settled, for a layby after each payment, its layby as the payment left it.
void startReceiptPrintWhenPaid(ProviderContainer& container, QList<Voucher> vouchers = {}, LaybyForReceipt layby = {});

// What every road that records a payment on an order does once it is kept (the payment screen,
// "Check Status", a voucher payment finished later): a layby order queues its layby payment
// change, and an order paid in full its loyalty change (once) and settles the voucher charges a
// failure left on it. In the background; a failure is logged.
void afterPaymentRecorded(ProviderContainer& container, Cart order);

// After a card payment is recorded: vouchers, then the when-paid docket (unless it printed as
// the payment started) and receipt.
QCoro::Task<void> afterCardPaymentRecorded(ProviderContainer& container, QPointer<QWidget> screen,
                                           WhenPaidPrints prints, LaybyForReceipt layby);

}  // namespace brelvo
