/*
 * Gathers what one day's journal needs and hands it to the builder, and holds the day the page
 * shows. The site comes first, since its registers, id and account mapping shape the later steps.
 * Orders, cash-ups, wastage and payments are then watched together, and orders known only through
 * a payment are fetched one at a time before the build.
 */
#include "features/accounting/services/daily_journal.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/session/current_site.h"
#include "features/accounting/services/journal_builder.h"
#include "features/inventory/services/stock/wastage_service.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/services/carts_list_providers.h"
#include "features/pos/services/payments_list_provider.h"
#include "features/settings/services/cashup_service.h"
#include "utils/date_extensions.h"

#include <QSet>
#include <QStringList>

namespace brelvo {

QCoro::Task<std::optional<DailySummaryJournal>> dailyJournal(Ref& ref, const QDate& day)
{
    const std::optional<Site>* site = settled(ref.watch(currentSiteProvider));
    // Two kinds of nothing: a null pointer means the site has no value yet, an empty optional
    // behind it means there is no current site.
    if (!site) {
        co_await untilReplaced(ref);
        co_return std::nullopt;
    }
    if (!*site)
        co_return std::nullopt;
    const QTimeZone zone = ref.read(clockProvider).timeZone();
    const QDateTime start(day, QTime(0, 0), zone);
    const QDateTime end = endOfDay(start);
    // Orders and payments by the day their own stamp shows, so wide enough for any till's offset.
    const WallClockDaySpan span = wallClockDaySpan(day, zone);
    // All load at once; their failures are taken in this order.
    const AsyncValue<QList<Cart>>& carts = ref.watch(cartsListFutureProvider(OrdersWindow(span.from, span.to)));
    const AsyncValue<QList<Cashup>>& cashups = ref.watch(cashupsAroundDayFutureProvider(day));
    const AsyncValue<QList<WastageLog>>& wastage = ref.watch(wastageLogsFutureProvider(WastageWindow{start, end}));
    // The day's payments of every register find the orders begun on an earlier day (a layby, a
    // reopened order) whose money was taken today.
    QList<const AsyncValue<QList<CartPayment>>*> payments;
    for (const Register& till : (*site)->registers)
        payments.append(&ref.watch(paymentsListFutureProvider(PaymentsRange{till.id, span.from, span.to})));
    // Each read is looked at only once the one before it has a value, which is what keeps the
    // order of failures fixed.
    const QList<Cart>* dayCarts = settled(carts);
    const QList<Cashup>* siteCashups = dayCarts ? settled(cashups) : nullptr;
    const QList<WastageLog>* dayWastage = siteCashups ? settled(wastage) : nullptr;
    // Without registers the loop adds no condition, and the first three reads decide alone.
    bool paymentsRead = dayWastage != nullptr;
    for (const AsyncValue<QList<CartPayment>>* read : payments)
        paymentsRead = paymentsRead && settled(*read) != nullptr;
    if (!paymentsRead) {
        co_await untilReplaced(ref);
        co_return std::nullopt;
    }
    QList<Cart> orders = *dayCarts;
    QSet<QString> known;
    for (const Cart& cart : orders)
        known.insert(cart.id);
    QStringList earlier;
    for (const AsyncValue<QList<CartPayment>>* read : payments)
        for (const CartPayment& payment : *read->valueOrNull())
            if (payment.orderId && !known.contains(*payment.orderId)) {
                // Marking the id at once keeps an order with two payments in the span from being
                // fetched, and so booked, twice.
                known.insert(*payment.orderId);
                earlier.append(*payment.orderId);
            }
    // Read one by one: a day holds few of them.
    CartsRemoteRepository& cloud = ref.watch(cartsRemoteRepositoryProvider);
    // Taken before the first fetch and tested after each one, so a run cancelled while waiting
    // stops without building. The id and mapping are copied here so the loop need not read through
    // `site` after a suspension.
    const CancellationToken current = ref.cancellationToken();
    const QString siteId = (*site)->id;
    const AccountMapping mapping = (*site)->accounting;
    for (const QString& id : earlier) {
        const std::optional<Cart> order = co_await cloud.fetchCart(id, siteId);
        if (!current)
            co_return std::nullopt;
        // An order that is not found is passed over, and the journal is built from the rest.
        if (order)
            orders.append(*order);
    }
    // The lists may reach beyond the day; the builder sorts that out from `start`, which carries
    // both the day and its zone.
    co_return JournalBuilder::build(orders, *siteCashups, start, mapping, siteId, *dayWastage);
}

QDateTime AccountingSelectedDate::build(Ref& ref)
{
    return startOfDay(addCalendarDays(ref.read(clockProvider).now(), -1));
}

void AccountingSelectedDate::select(const QDateTime& value)
{
    setState(startOfDay(value));
}

void AccountingSelectedDate::step(int days)
{
    // Moves from the day now held, then takes the start of the day again so the state stays a
    // day's beginning.
    setState(startOfDay(addCalendarDays(state(), days)));
}

}  // namespace brelvo
