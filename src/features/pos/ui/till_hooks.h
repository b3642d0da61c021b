#pragma once

// The till's hooks: what its screens take from features above it, each with a plain default so a
// test of the till builds it alone, and the parts of the till that other features' screens show.
//
//   tillPaymentsProvider   taking a payment, re-checking a card payment   filled by the payments module
//   tillHooksProvider      the banner of a downloaded update              filled by the app_update module
//
// Offered: the cart panel, the line drawer as a page, the order history and order payments
// pages and a customer's loyalty offers (the payment page shows them beside its own screen), and
// the names of the side panel pages that the payment page keeps as the till does.

#include "base/di/provider.h"
#include "features/pos/model/cart_item.h"
#include "features/pos/model/cart_payment.h"
#include "features/pos/services/till_drawer_view.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace brelvo {

class ProviderContainer;

struct TillPayments {
    // A register that may sell is chosen and opened, then the payment page shows. `balance` is
    // the amount due; below zero money goes back.
    std::function<QCoro::Task<void>(QWidget* context, double balance)> startPayment;
    // Checks a card payment whose terminal outcome never reached its order.
    std::function<QCoro::Task<void>(QWidget* context, CartPayment pending)> checkPendingPayment;

    static TillPayments defaults();  // take nothing
};

inline const Provider<TillPayments> tillPaymentsProvider{[](Ref&) { return TillPayments::defaults(); }};

struct TillHooks {
    std::function<QWidget*(ProviderContainer& container)> appUpdateBanner;

    static TillHooks defaults();
};

inline const Provider<TillHooks> tillHooksProvider{[](Ref&) { return TillHooks::defaults(); }};

struct CartPanelActions {
    std::function<void(const CartItem&)> onLineTapped;
    std::function<void(const QString& cartId)> onOpenHistory;
    std::function<void()> onOpenPayments;
    bool paying = false;   // beside the payment page: the cart is shown, not paid from
};

// The cart panel of the current order.
QWidget* tillCartPanel(ProviderContainer& container, CartPanelActions actions);
// A line of the current order in the line drawer, as a side panel page.
QWidget* tillLineDrawerPage(ProviderContainer& container, CartItem item, std::function<void()> onClose);
QWidget* tillOrderHistory(ProviderContainer& container, QString cartId, std::function<void()> onBack);
QWidget* tillOrderPayments(ProviderContainer& container, std::function<void()> onBack);
// The rewards the customer's full cards allow on the current order.
QWidget* tillLoyaltyOffers(ProviderContainer& container, QString customerId);

}  // namespace brelvo
