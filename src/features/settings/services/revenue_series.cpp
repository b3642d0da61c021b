/*
 * Builds daily cash and card revenue for the last months and for the same window a year earlier.
 * revenueSeries works out the dates, runs both queries in one call and parses the rows, leaving
 * the days unfiltered; revenueChartDays is a separate step that drops very small days.
 * watchedRevenueSeries ties the same work to the current site and the database client.
 */
#include "features/settings/services/revenue_series.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/clients/dsql_http_client.h"
#include "core/session/current_session.h"
#include "features/food_safety/model/day_key.h"
#include "features/settings/services/sales_summary.h"

#include <algorithm>

namespace brelvo {

QDate revenueMonthsBack(QDate date, int months)
{
    // Steps from the first of the month and then clamps the day, so 31 March less one month is 28
    // February, or 29 in a leap year.
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(-months);
    return QDate(first.year(), first.month(), std::min(date.day(), first.daysInMonth()));
}

QString revenueDaysSql(QDate from, QDate to)
{
    // Both end dates are included, and a day without such payments gives no row. Without the
    // coalesce, a payment with no card fee would drop out of the sum, since NULL plus an amount is
    // NULL.
    return QStringLiteral("SELECT paid_date, sum(CASE WHEN type = 'CASH' THEN amount ELSE 0 END) AS cash, sum(CASE WHEN "
                          "type IN ('CARD', 'ONLINE') THEN amount + coalesce(card_fee, 0) ELSE 0 END) AS card FROM "
                          "v_payment WHERE paid_date BETWEEN DATE '") +
           dayKey(from) + QStringLiteral("' AND DATE '") + dayKey(to) +
           QStringLiteral("' AND type IN ('CASH', 'CARD', 'ONLINE') GROUP BY 1 ORDER BY 1");
}

QList<RevenueDay> revenueDaysFromRows(const QList<QJsonObject>& rows)
{
    QList<RevenueDay> days;
    for (const QJsonObject& row : rows) {
        // Ten characters are the date part, so a value that carries a time as well still parses.
        const QString text = row.value(QStringLiteral("paid_date")).toString().left(10);
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            continue;
        days.push_back(RevenueDay{date, reportNumber(row.value(QStringLiteral("cash"))),
                                  reportNumber(row.value(QStringLiteral("card")))});
    }
    return days;
}

QList<RevenueDay> revenueChartDays(const QList<RevenueDay>& days)
{
    QList<double> totals;
    for (const RevenueDay& day : days)
        if (day.total() > 0)
            totals.push_back(day.total());
    if (totals.isEmpty())
        return {};
    std::sort(totals.begin(), totals.end());
    // A tenth of the median, which one exceptional day hardly moves. Totals of 4, 50, 60 and 80
    // take index 2, so the bar is 6 and the day with 4 is dropped. Days at zero or below are left
    // out of the median too.
    const double bar = totals[totals.size() / 2] * 0.1;
    QList<RevenueDay> kept;
    for (const RevenueDay& day : days)
        if (day.total() > 0 && day.total() >= bar)
            kept.push_back(day);
    return kept;
}

QCoro::Task<RevenueSeries> revenueSeries(ProviderContainer& container, int months)
{
    const QString siteId = reportSiteId(container);
    // Read once, so both windows are derived from the same day even if midnight passes during the
    // queries.
    const QDate today = container.read(clockProvider).now().date();
    const QDate from = revenueMonthsBack(today, months);
    const QList<QList<QJsonObject>> rows = co_await reportRowsEach(
        container, siteId,
        {revenueDaysSql(from, today), revenueDaysSql(revenueMonthsBack(from, 12), revenueMonthsBack(today, 12))});
    RevenueSeries series;
    series.from = from;
    series.to = today;
    // The indexes follow the order of the queries above: this window first, last year's second.
    series.days = revenueDaysFromRows(rows[0]);
    series.lastYear = revenueDaysFromRows(rows[1]);
    co_return series;
}

QCoro::Task<RevenueSeries> watchedRevenueSeries(Ref& ref, const int& months)
{
    // Watched only for the dependency: revenueSeries gets just the container, so without this line
    // a change of site would not rerun it.
    ref.watch(currentSiteIdProvider);
    if (!settled(ref.watch(dsqlClientProvider))) {
        co_await untilReplaced(ref);
        co_return RevenueSeries{};
    }
    co_return co_await revenueSeries(ref.container(), months);
}

}  // namespace brelvo
