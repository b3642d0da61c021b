#pragma once

// What the payment screens use of other features' screens and reads that are not built yet, in
// one place. Each is a hook with a plain default; the feature that builds the real one overrides
// `paymentStandInsProvider` (and tests override it to drive the payment screens).
//
//   cart panel, line editor, order history, payments list  (till and cart screens)
//   voucher redeem and print preview, layby create and summary, customer search, customer card
//   loyalty offer, receipt preview                          (customer and printer setup screens)
//   layby reads                                             (customer data)
//   table flow after a sale                                 (tables)

#include "base/di/provider.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/layby.h"
#include "features/customers/model/voucher.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/cart_payment.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

struct CartPanelActions {
    std::function<void(const CartItem&)> onLineTapped;
    std::function<void(const QString&)> onOpenHistory;
    std::function<void()> onOpenPayments;
};

struct PaymentStandIns {
    // Redeems at most `largest` of a gift voucher and adds its payment to the current cart.
    std::function<QCoro::Task<std::optional<CartPayment>>(QWidget* context, double largest)> showVoucherRedeemDialog;
    std::function<QCoro::Task<void>(QWidget* context, Voucher voucher)> showVoucherPrintPreview;
    std::function<QCoro::Task<std::optional<Layby>>(QWidget* context, Cart cart)> showLaybyCreateDialog;
    std::function<QCoro::Task<void>(QWidget* context, Cart cart)> showLaybyPaymentSummaryDialog;
    std::function<QCoro::Task<void>(QWidget* context, Cart cart)> showReceiptPreview;
    std::function<QCoro::Task<std::optional<Layby>>(QString laybyId)> fetchLayby;
    std::function<QCoro::Task<QList<LaybyTransaction>>(QString laybyId)> fetchLaybyTransactions;
    // Back to the tables view when the sale began there.
    std::function<void(QWidget* context, Cart cart, bool paid)> afterSaleFinished;

    std::function<QWidget*(std::function<void(const Customer&)> onPick, QString hint)> customerSearchField;
    std::function<QWidget*(Customer customer)> customerCard;
    std::function<QWidget*(QString customerId)> cartLoyaltyRedeemer;
    std::function<QWidget*(CartPanelActions actions)> cartListScreen;
    std::function<QWidget*(CartItem item, std::function<void()> onClose)> cartLineDrawer;
    std::function<QWidget*(QString cartId, std::function<void()> onBack)> cartHistoryScreen;
    std::function<QWidget*(std::function<void()> onBack)> cartPaymentsScreen;

    static PaymentStandIns defaults();
};

inline const Provider<PaymentStandIns> paymentStandInsProvider{[](Ref&) { return PaymentStandIns::defaults(); }};

}  // namespace brelvo
