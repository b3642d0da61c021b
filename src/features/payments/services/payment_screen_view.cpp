/*
 * Builds the payment screen's texts and offers as a plain value from the cart, the amount due, the
 * split and the keep-open setting. paymentScreenViewNow gathers the current inputs and passes them
 * to paymentScreenViewOf, which reads no container and so depends only on its arguments.
 */
#include "features/payments/services/payment_screen_view.h"

#include "features/payments/services/payment_screen_controller.h"
#include "features/pos/services/payment_cart.h"
#include "features/products/model/product_type.h"

#include <QSet>

#include <cmath>

namespace brelvo {

namespace {

PaymentSplitLook splitLookOf(const Cart& cart, const SplitPayment& split, const CurrencyFormatter& format)
{
    PaymentSplitLook look{.byPeople = split.people.has_value(), .peopleOffered = cart.totalBalance() > 0};
    // A split by items needs no head count, so the remaining fields keep their defaults.
    if (!look.byPeople)
        return look;
    look.left = split.peopleLeftFor(cart);
    // Keeps the count between 1 and 99: at 1 only more is offered, at 99 only fewer.
    look.fewerOffered = look.left >= 2;
    look.moreOffered = look.left < 99;
    look.count =
        look.left == 1 ? QStringLiteral("Last to pay") : QString::number(look.left) + QStringLiteral(" still to pay");
    look.each = look.left == 1 ? QStringLiteral("Pays what is left")
                               : format.format(split.shareFor(cart)) + QStringLiteral(" each");
    return look;
}

}  // namespace

PaymentScreenView paymentScreenViewOf(const std::optional<Cart>& cart, double due,
                                      const std::optional<SplitPayment>& split, bool keepOpen,
                                      const CurrencyFormatter& format)
{
    // A due of -12.50 shows as "12.50" under "Refund"; the title alone carries the sign.
    PaymentScreenView view{.amount = PaymentScreenController::dblToCurrency(std::abs(due)),
                           .title = due > 0 ? QStringLiteral("Payment") : QStringLiteral("Refund"),
                           .keepOpen = keepOpen};
    const bool layby = cart && cart->laybyId;
    if (layby) {
        // The account's name comes first, then the cart's customer; an empty result from either
        // falls back to "Customer".
        QString who = cart->account ? cart->account->name : cart->customer.value_or(QString());
        if (who.isEmpty())
            who = QStringLiteral("Customer");
        view.layby = QStringLiteral("Layby: ") + who;
    }
    // A split that belongs to another cart is left out.
    if (split && cart && split->isFor(*cart))
        view.split = splitLookOf(*cart, *split, format);
    // Without a cart, account is not offered but layby is.
    view.accountOffered = cart && !cartSells(*cart, ProductType::accountCredit) && !layby;
    view.laybyOffered = !layby;
    return view;
}

PaymentScreenView paymentScreenViewNow(ProviderContainer& container)
{
    return paymentScreenViewOf(currentCartNow(container), cartBalancePaymentNow(container), splitPaymentNow(container),
                               keepOrderOpenNow(container), container.read(currencyFormatterProvider));
}

bool splitTicksAPaidLine(const std::optional<Cart>& cart, const std::optional<SplitPayment>& split)
{
    if (!cart || !split || split->items.isEmpty())
        return false;
    // One paid line among the ticks is enough to answer true.
    const QSet<QString> paid = cart->paidItemIds();
    for (const QString& id : split->items)
        if (paid.contains(id))
            return true;
    return false;
}

}  // namespace brelvo
