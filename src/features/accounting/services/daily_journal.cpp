#include "features/accounting/services/daily_journal.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/session/current_site.h"
#include "features/accounting/services/journal_builder.h"
#include "features/inventory/services/wastage_service.h"
#include "features/pos/services/carts_list_providers.h"
#include "features/settings/services/cashup_service.h"
#include "utils/date_extensions.h"

namespace brelvo {

QCoro::Task<std::optional<DailySummaryJournal>> dailyJournal(Ref& ref, const QDate& day)
{
    const std::optional<Site>* site = settled(ref.watch(currentSiteProvider));
    if (!site) {
        co_await untilReplaced(ref);
        co_return std::nullopt;
    }
    if (!*site)
        co_return std::nullopt;
    const QDateTime start(day, QTime(0, 0), ref.read(clockProvider).timeZone());
    const QDateTime end = endOfDay(start);
    // All three load at once; their failures are taken in this order.
    const AsyncValue<QList<Cart>>& carts = ref.watch(cartsListFutureProvider(OrdersWindow(start, end)));
    const AsyncValue<QList<Cashup>>& cashups = ref.watch(cashupsListFutureProvider);
    const AsyncValue<QList<WastageLog>>& wastage = ref.watch(wastageLogsFutureProvider(WastageWindow{start, end}));
    const QList<Cart>* dayCarts = settled(carts);
    const QList<Cashup>* siteCashups = dayCarts ? settled(cashups) : nullptr;
    const QList<WastageLog>* dayWastage = siteCashups ? settled(wastage) : nullptr;
    if (!dayWastage) {
        co_await untilReplaced(ref);
        co_return std::nullopt;
    }
    co_return JournalBuilder::build(*dayCarts, *siteCashups, start, (*site)->accounting, (*site)->id, *dayWastage);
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
    setState(startOfDay(addCalendarDays(state(), days)));
}

}  // namespace brelvo
