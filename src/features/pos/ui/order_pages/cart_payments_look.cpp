/*
 * Turns a cart's payments into the texts of their tiles. It sorts a copy of the payments by
 * instant, so the cart keeps its own order, and looks up the names of the paid lines among the
 * cart's items.
 */
#include "features/pos/ui/order_pages/cart_payments_look.h"

#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/instant_order.h"

namespace brelvo {

QList<CartPaymentTileLook> CartPaymentTileLook::of(const Cart& cart, const CurrencyFormatter& money,
                                                   const QTimeZone& zone)
{
    QList<CartPayment> payments = cart.payments;
    sortByInstant(
        payments, [&zone](const CartPayment& p) { return stampInstantMillis(p.timestamp, zone); }, Qt::DescendingOrder);
    QList<CartPaymentTileLook> tiles;
    for (const CartPayment& payment : payments) {
        CartPaymentTileLook tile;
        tile.payment = payment;
        // A missing amount counts as 0 and so reads as a payment; only a negative one is a refund:
        // -5 by "CARD" gives "CARD Refund".
        const double amount = payment.amount.value_or(0);
        tile.title = (payment.type ? dbName(*payment.type) : QStringLiteral("Payment")) + QLatin1Char(' ')
                     + (amount < 0 ? QStringLiteral("Refund") : QStringLiteral("Payment"));
        tile.amount = money.format(amount);
        if (const std::optional<qint64> at = stampInstantMillis(payment.timestamp, zone))
            tile.when = formatDate(QDateTime::fromMSecsSinceEpoch(*at, zone), QStringLiteral("HH:mm"));
        if (payment.paidItemIds) {
            QStringList names;
            // Walks the cart's items, so names follow the cart's order rather than that of the
            // ids, and an id without an item adds nothing.
            for (const CartItem& line : cart.items)
                if (line.id && payment.paidItemIds->contains(*line.id))
                    names.append(line.name.value_or(QString()));
            tile.lines = names.join(QStringLiteral(", "));
        }
        tile.pending = payment.type == PaymentType::pending;
        tiles.append(std::move(tile));
    }
    return tiles;
}

}  // namespace brelvo
