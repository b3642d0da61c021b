/*
 * Works out from a list of carts what a table has open, and words it for the screen.
 * `TableBill::from` and `tableStatuses` filter differently on purpose of their results: a cart
 * with a balance of -2.50 is on the bill but not in the status, and a waiting online order is in
 * the status but not on the bill. `orderTimeOf` is the one reader of cart stamps, behind the
 * sorting, the oldest order and the day filter.
 */
#include "features/tables/model/table_bill.h"

#include "utils/double_extensions.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace brelvo {

namespace {

bool waitingOnline(const Cart& cart)
{
    return cart.source == OrderSource::online && cart.status == OrderStatus::submitted;
}

bool paidOnlineIn(const Cart& cart)
{
    // One online payment is enough, however the rest was paid.
    return std::any_of(cart.payments.begin(), cart.payments.end(),
                       [](const CartPayment& payment) { return payment.type == PaymentType::online; });
}

bool closed(const Cart& cart)
{
    return cart.status == OrderStatus::rejected || cart.status == OrderStatus::cancelled;
}

// By the instant of the stamp, not its text: tills may write different offsets. An unreadable
// stamp sorts last.
qint64 orderInstant(const Cart& cart)
{
    // 12:00+02:00 sorts before 11:00Z, being 10:00Z.
    const std::optional<QDateTime> at = orderTimeOf(cart);
    return at ? at->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

void oldestFirst(QList<Cart>& carts)
{
    // Stable, so carts of the same instant, and the unreadable ones at the end, keep their list
    // order.
    std::stable_sort(carts.begin(), carts.end(),
                     [](const Cart& a, const Cart& b) { return orderInstant(a) < orderInstant(b); });
}

}  // namespace

std::optional<QDateTime> orderTimeOf(const Cart& cart)
{
    // Takes stamps with or without milliseconds; one without an offset is read as local time.
    const QDateTime at = QDateTime::fromString(cart.timestamp, Qt::ISODateWithMs);
    return at.isValid() ? std::optional(at) : std::nullopt;
}

TableBill TableBill::from(const QList<Cart>& carts, const QString& tableId)
{
    TableBill bill;
    for (const Cart& cart : carts) {
        // The test for a table comes first, as the next one reads its id.
        if (!cart.table || cart.table->id != tableId || cart.items.isEmpty() || cart.isFullyRefunded()
            || closed(cart) || waitingOnline(cart))
            continue;
        // Not `> 0`: an overpaid cart stays among the orders. At exactly 0 a cart needs an online
        // payment to be listed; one settled in cash alone is dropped.
        if (cart.totalBalance() != 0)
            bill.orders.append(cart);
        else if (paidOnlineIn(cart))
            bill.paidOnline.append(cart);
    }
    oldestFirst(bill.orders);
    oldestFirst(bill.paidOnline);
    // Settled carts are only shown beside open ones, so a table with nothing open has an empty
    // bill.
    if (bill.orders.isEmpty())
        bill.paidOnline.clear();
    return bill;
}

std::optional<Cart> TableBill::tab() const
{
    // `from` has sorted the orders, so this finds the oldest. None when all came in online.
    for (const Cart& order : orders)
        if (order.source != OrderSource::online)
            return order;
    return std::nullopt;
}

QList<Cart> TableBill::besides(const QString& cartId) const
{
    QList<Cart> others;
    for (const Cart& order : orders)
        if (order.id != cartId)
            others.append(order);
    return others;
}

const TableStatus* TableStatuses::find(const QString& tableId) const
{
    // The pointer leads into the hash and holds only until the hash is changed or destroyed.
    const auto found = byTable.constFind(tableId);
    return found == byTable.cend() ? nullptr : &*found;
}

TableStatuses tableStatuses(const QList<Cart>& carts)
{
    TableStatuses statuses;
    for (const Cart& cart : carts) {
        if (!cart.table || cart.items.isEmpty() || cart.isFullyRefunded())
            continue;
        const bool waiting = waitingOnline(cart);
        const double owed = cart.totalBalance();
        // Not above 0 also leaves out an amount that is not a number.
        if (!waiting && (closed(cart) || !(owed > 0)))
            continue;
        const QString& tableId = cart.table->id;
        // Asked before `operator[]` below, which inserts the missing entry; the other way round no
        // id would reach `tableIds`.
        if (!statuses.byTable.contains(tableId))
            statuses.tableIds.append(tableId);
        TableStatus& status = statuses.byTable[tableId];
        // A waiting order is counted but adds nothing to `owed`. Rounding after each sum keeps
        // binary remainders from piling up: 0.1 + 0.2 stays 0.3.
        if (waiting)
            ++status.waitingOnline;
        else
            status.owed = toTwoDecimals(status.owed + owed);
        ++status.openOrders;
        const std::optional<QDateTime> at = orderTimeOf(cart);
        // A cart without a readable stamp still counts as open; it just cannot be the oldest.
        if (at && (!status.oldestOrder || *at < *status.oldestOrder))
            status.oldestOrder = at;
    }
    return statuses;
}

QList<Cart> waitingOrdersAt(const QList<Cart>& carts, const QString& tableId)
{
    QList<Cart> waiting;
    for (const Cart& cart : carts)
        if (cart.table && cart.table->id == tableId && waitingOnline(cart))
            waiting.append(cart);
    return waiting;
}

QList<Cart> tableOrdersFrom(const QList<Cart>& carts, const QDateTime& startOfToday)
{
    QList<Cart> kept;
    for (const Cart& cart : carts) {
        const std::optional<QDateTime> at = orderTimeOf(cart);
        // A cart with an unreadable stamp is kept, since its day is unknown. An older one that is
        // settled or overpaid goes.
        if (!at || *at >= startOfToday || cart.totalBalance() > 0)
            kept.append(cart);
    }
    return kept;
}

QString tableHeaderLine(bool checking, const TableStatus* status, const QDateTime& now)
{
    if (checking)
        return QStringLiteral("Checking orders");
    QStringList parts;
    if (status && status->openOrders > 0)
        parts.append(QStringLiteral("%1 %2").arg(status->openOrders).arg(status->openOrders == 1 ? "order" : "orders"));
    if (status && status->oldestOrder) {
        // 10:05Z shows as 12:05 when `now` is at +02:00. The seconds are cut to whole minutes:
        // 4830 s gives 80, shown as "1 h 20 min".
        const QDateTime oldest = status->oldestOrder->toTimeZone(now.timeZone());
        parts.append(QStringLiteral("since %1 (%2)")
                         .arg(QLocale().toString(oldest.time(), QLocale::ShortFormat),
                              tableMinutes(oldest.secsTo(now) / 60)));
    }
    return parts.isEmpty() ? QStringLiteral("Free") : parts.join(QStringLiteral(", "));
}

QString tableMinutes(qint64 minutes)
{
    // A stamp ahead of `now` gives negative minutes, shown as "0 min".
    minutes = std::max<qint64>(minutes, 0);
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const qint64 hours = minutes / 60, rest = minutes % 60;
    return rest == 0 ? QStringLiteral("%1 h").arg(hours) : QStringLiteral("%1 h %2 min").arg(hours).arg(rest);
}

QStringList orderCardLines(const Cart& cart)
{
    if (cart.items.isEmpty())
        return {QStringLiteral("Nothing ordered yet")};
    const auto lineText = [](const CartItem& item) {
        const QString name = item.name.value_or(QString());
        // A missing quantity reads as one.
        if (!item.quantity || *item.quantity == 1)
            return name;
        return item.quantityAsString() + QStringLiteral(" x ") + name;
    };
    constexpr qsizetype allUpTo = 6, shownOfMore = 5;
    QStringList lines;
    // Six lines are shown whole, since "and 1 more" would take as much room as the sixth. Seven
    // give five and "and 2 more".
    const qsizetype shown = cart.items.size() <= allUpTo ? cart.items.size() : shownOfMore;
    for (qsizetype i = 0; i < shown; ++i)
        lines.append(lineText(cart.items[i]));
    if (shown < cart.items.size())
        lines.append(QStringLiteral("and %1 more").arg(cart.items.size() - shown));
    return lines;
}

}  // namespace brelvo
