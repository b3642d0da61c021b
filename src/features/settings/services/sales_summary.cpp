/*
 * Works out how a shop sold over a period against the span before it and the span a year earlier.
 * A SummaryPeriod derives both comparison spans from its own dates, the Sql functions turn spans
 * into query text, and salesSummary sends all queries together and folds the answers into one
 * SalesSummary. Answers are told apart only by position, so the order in which queries are
 * appended must match the indexes used to unpack them. Numbers from JSON pass through
 * reportNumber, which turns missing or unreadable values into 0. The text helpers and
 * summaryMeasures do no reading; they only format the totals.
 */
#include "features/settings/services/sales_summary.h"

#include "base/async/await_all.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/clients/dsql_http_client.h"
#include "core/deadline.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/day_key.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"

#include <QLocale>

#include <cmath>

namespace brelvo {

namespace {

// The day is clamped to the target month: 31 Mar 2025 one month back is 28 Feb. With keepMonthEnd
// a last day stays a last day, so 28 Feb 2025 one month back becomes 31 Jan instead of 28 Jan. It
// is meant for the end of a span, so that a whole month is compared with a whole month.
QDate summaryShiftMonths(QDate day, int months, bool keepMonthEnd = false)
{
    // Shifted from the first of the month, a day that exists in every month, so the clamping is
    // left to the lines below.
    const QDate first = QDate(day.year(), day.month(), 1).addMonths(months);
    const int length = first.daysInMonth();
    const bool monthEnd = day.day() == day.daysInMonth();
    const int dayOfMonth = keepMonthEnd && monthEnd ? length : std::min(day.day(), length);
    return QDate(first.year(), first.month(), dayOfMonth);
}

QString summaryDayText(QDate day, const char* pattern)
{
    return formatDate(QDateTime(day, QTime(0, 0)), QString::fromLatin1(pattern));
}

// BETWEEN includes both ends, as from and to do, so a one-day period needs no special case.
QString summaryBetween(const char* column, const SummaryPeriod& period)
{
    return QString::fromLatin1(column) + QStringLiteral(" BETWEEN DATE '") + dayKey(period.from) +
           QStringLiteral("' AND DATE '") + dayKey(period.to) + QStringLiteral("'");
}

// Counts may arrive as numbers or as text; both go through reportNumber, so "12" gives 12 and a
// missing value gives 0.
int summaryInt(const QJsonValue& value)
{
    return static_cast<int>(std::round(reportNumber(value)));
}

// Ids and names may be text or numbers. A number takes its shortest form, so 7 becomes "7" and not
// "7.0"; null, missing and other kinds give an empty string.
QString summaryText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return QString();
}

// GROUP BY returns no row for a span without sales, so a name that is not found means zero totals,
// not an error.
SummaryTotals summaryTotalsOf(const QList<QJsonObject>& rows, const QString& period)
{
    for (const QJsonObject& row : rows) {
        if (row.value(QStringLiteral("period")).toString() == period)
            return SummaryTotals{reportNumber(row.value(QStringLiteral("sales"))),
                                 summaryInt(row.value(QStringLiteral("orders"))),
                                 reportNumber(row.value(QStringLiteral("items")))};
    }
    return {};
}

// Keeps the order of the rows, which the query has already sorted by sales. Orders and days stay
// 0, since neither ranked query selects them.
QList<SummaryRow> summaryRankedRows(const QList<QJsonObject>& rows)
{
    QList<SummaryRow> ranked;
    for (const QJsonObject& row : rows) {
        SummaryRow out;
        out.name = summaryText(row.value(QStringLiteral("name"))).trimmed();
        out.sales = reportNumber(row.value(QStringLiteral("sales")));
        out.qty = reportNumber(row.value(QStringLiteral("qty")));
        const QJsonValue category = row.value(QStringLiteral("category_id"));
        // No id at all stays nullopt, so that products and categories without a category differ
        // from any real id.
        if (!category.isNull() && !category.isUndefined())
            out.categoryId = summaryText(category);
        ranked.push_back(out);
    }
    return ranked;
}

// Holds the client for as long as the query runs, also past a deadline that gave up on it.
QCoro::Task<DsqlResult> summaryQueryHolding(std::shared_ptr<DsqlHttpClient> client, QString sql, QStringList sites)
{
    // The client is a by-value parameter and so lives in this coroutine's frame until the answer
    // is in.
    co_return co_await client->reportingQuery(std::move(sql), std::move(sites));
}

}  // namespace

// ---- periods ----

SummaryPeriod SummaryPeriod::of(SummaryRange range, QDate today)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. Wednesday 5 Mar 2025 goes back 3 - 1 = 2
    // days to Monday 3 Mar, and a Monday goes back none.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (range) {
    // The running week and month end today, not on their last day, so they are compared with
    // equally elapsed spans.
    case SummaryRange::thisWeek: return {range, monday, today};
    case SummaryRange::lastWeek: return {range, monday.addDays(-7), monday.addDays(-1)};
    case SummaryRange::thisMonth: return {range, firstOfMonth, today};
    // The day before the first of this month is the last of the previous one, whatever its length.
    case SummaryRange::lastMonth: return {range, firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    // Seven days including today, as a starting span until dates are picked.
    case SummaryRange::custom: return {range, today.addDays(-6), today};
    }
    return {range, today, today};
}

// Weeks move back by 7 days and months by one calendar month. A custom span gets the same number
// of days directly before it: 10 to 14 Mar is 5 days, so it is compared with 5 to 9 Mar.
SummaryPeriod SummaryPeriod::previous() const
{
    switch (range) {
    case SummaryRange::thisWeek:
    case SummaryRange::lastWeek: return {range, from.addDays(-7), to.addDays(-7)};
    case SummaryRange::thisMonth:
    // Only the end keeps the month end: 1 to 30 Apr is compared with 1 to 31 Mar, while the start
    // stays on its own day number.
    case SummaryRange::lastMonth: return {range, summaryShiftMonths(from, -1), summaryShiftMonths(to, -1, true)};
    case SummaryRange::custom: return {range, from.addDays(-days()), from.addDays(-1)};
    }
    return *this;
}

SummaryPeriod SummaryPeriod::lastYear() const
{
    // 364 days are exactly 52 weeks, so weekdays line up: Monday 3 Mar 2025 is compared with
    // Monday 4 Mar 2024. The same date a year back would pair a Monday with a Sunday.
    if (range == SummaryRange::thisWeek || range == SummaryRange::lastWeek)
        return {range, from.addDays(-364), to.addDays(-364)};
    // Months and custom spans go by calendar date. An end on 28 Feb 2025 becomes 29 Feb 2024,
    // because it is the last day of its month.
    return {range, summaryShiftMonths(from, -12), summaryShiftMonths(to, -12, true)};
}

// Both ends count: 3 to 9 Mar is 6 days apart and 7 days long.
int SummaryPeriod::days() const
{
    return static_cast<int>(from.daysTo(to)) + 1;
}

QString SummaryPeriod::label() const
{
    if (from == to)
        return summaryDayText(from, "d MMM y");
    // The year is tested along with the month, as March 2024 and March 2025 share a month number
    // only.
    if (from.year() == to.year() && from.month() == to.month())
        return summaryDayText(from, "d") + QLatin1Char('-') + summaryDayText(to, "d MMM y");
    if (from.year() == to.year())
        return summaryDayText(from, "d MMM") + QStringLiteral(" - ") + summaryDayText(to, "d MMM y");
    return summaryDayText(from, "d MMM y") + QStringLiteral(" - ") + summaryDayText(to, "d MMM y");
}

// The clock is kept by reference and must outlive this object, because choose reads it again.
SummaryPeriodChoice::SummaryPeriodChoice(const Clock& clock)
    : m_clock(clock), m_period(SummaryPeriod::of(SummaryRange::thisWeek, clock.now().date()))
{
}

// Passing custom here gives the seven days up to today; picked dates go through custom instead.
SummaryPeriod SummaryPeriodChoice::choose(SummaryRange range)
{
    m_period = SummaryPeriod::of(range, m_clock.now().date());
    return m_period;
}

// The dates are stored as given. days, overlaps and the BETWEEN conditions count on from being no
// later than to.
SummaryPeriod SummaryPeriodChoice::custom(QDate from, QDate to)
{
    m_period = SummaryPeriod{SummaryRange::custom, from, to};
    return m_period;
}

// ---- measures and texts ----

QString summaryMoney(double amount)
{
    return CurrencyFormatter().format(amount);
}

QString summaryQuantity(double value)
{
    // Rounds to hundredths with halves away from zero before the text is made.
    const double rounded = std::round(value * 100) / 100;
    // A fixed locale keeps the comma for thousands and the point for decimals on every device. The
    // text has two decimals at this stage, so the steps below remove at most two zeros and then
    // the point: 2.50 becomes 2.5, 3.00 becomes 3, and 100.00 becomes 100 without losing its own
    // zeros.
    QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(rounded, 'f', 2);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.001 rounds to minus zero, which would otherwise show as "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString summaryTwoDecimals(double value)
{
    // QString::number ignores the locale, so the decimal sign is a point everywhere. -0.004 would
    // give "-0.00", hence the next line.
    const QString text = QString::number(value, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

const QList<SummaryMeasure>& summaryMeasures()
{
    // Built on the first call and kept, so the returned reference stays valid. Each entry pairs a
    // reader of SummaryTotals with its format, so one measure serves all three spans. The average
    // is derived: sales of 250 over 4 orders give 62.5, and no orders give 0 instead of a division
    // by zero.
    static const QList<SummaryMeasure> measures{
        {QStringLiteral("Sales"), &summaryMoney, [](const SummaryTotals& t) { return t.sales; }},
        {QStringLiteral("Number of sales"), &summaryQuantity, [](const SummaryTotals& t) { return double(t.orders); }},
        {QStringLiteral("Average sale"), &summaryMoney,
         [](const SummaryTotals& t) { return t.orders == 0 ? 0.0 : t.sales / t.orders; }},
        {QStringLiteral("Items sold"), &summaryQuantity, [](const SummaryTotals& t) { return t.items; }},
    };
    return measures;
}

QString previousLabel(const SummaryPeriod& period)
{
    switch (period.range) {
    case SummaryRange::thisWeek: return QStringLiteral("Same days last week");
    case SummaryRange::lastWeek: return QStringLiteral("Week before");
    case SummaryRange::thisMonth: return QStringLiteral("Same days last month");
    case SummaryRange::lastMonth: return QStringLiteral("Month before");
    case SummaryRange::custom:
        // The number comes from the span itself, so it agrees with previous(), which steps back by
        // the same days().
        return period.days() == 1 ? QStringLiteral("Previous day")
                                  : QStringLiteral("Previous %1 days").arg(period.days());
    }
    return {};
}

std::optional<QString> changeText(double current, double comparison)
{
    // A percentage of zero has no meaning, so the caller gets no text at all.
    if (comparison == 0)
        return std::nullopt;
    // 112.5 against 100 is 12.5 percent and shows as +13%; 87.5 against 100 shows as -13%.
    const double percent = std::round((current - comparison) / comparison * 100);   // halves away from zero
    // As an integer, a change of -0.3 percent is plain 0 and loses its minus sign. The plus is
    // added by hand, the minus comes with the number.
    const long long whole = static_cast<long long>(percent);
    return (whole >= 1 ? QStringLiteral("+") : QString()) + QString::number(whole) + QLatin1Char('%');
}

// ---- queries ----

QString summaryTotalsSql(const SummaryPeriod& period)
{
    // One pass over the view serves all three spans. CASE names the first span a row falls in, and
    // ELSE can stand for last year untested because WHERE admits only rows of the three. DISTINCT
    // counts an order once, however many rows carry its id.
    const SummaryPeriod previous = period.previous();
    const SummaryPeriod lastYear = period.lastYear();
    return QStringLiteral("SELECT CASE WHEN ") + summaryBetween("sold_date", period) + QStringLiteral(" THEN 'current' WHEN ") +
           summaryBetween("sold_date", previous) +
           QStringLiteral(" THEN 'previous' ELSE 'lastYear' END AS period, sum(net_amount) AS sales, count(DISTINCT "
                          "order_id) AS orders, sum(qty) AS items FROM v_sale_item WHERE ") +
           summaryBetween("sold_date", period) + QStringLiteral(" OR ") + summaryBetween("sold_date", previous) +
           QStringLiteral(" OR ") + summaryBetween("sold_date", lastYear) + QStringLiteral(" GROUP BY 1");
}

// The name goes into the SQL as it is and is looked up again by summaryTotalsOf, so it has to be
// one of the three names used there. Grouping by it makes an empty span return no row, where a
// bare aggregate would return one row of nulls.
QString summarySpanTotalsSql(const QString& name, const SummaryPeriod& span)
{
    return QStringLiteral("SELECT '") + name +
           QStringLiteral("' AS period, sum(net_amount) AS sales, count(DISTINCT order_id) AS orders, sum(qty) AS items "
                          "FROM v_sale_item WHERE ") +
           summaryBetween("sold_date", span) + QStringLiteral(" GROUP BY 1");
}

// Long custom spans are the case to think of. With 200 days, the previous span covers the 200 days
// before the start, while last year's ends 166 days before it in a year of 365 days, so the two
// share days.
bool summarySpansOverlap(const SummaryPeriod& period)
{
    const SummaryPeriod previous = period.previous();
    const SummaryPeriod lastYear = period.lastYear();
    return period.overlaps(previous) || period.overlaps(lastYear) || previous.overlaps(lastYear);
}

// ELSE can mean Card because the type filter admits only the three listed types. A null fee counts
// as 0; without coalesce the whole amount of that payment would turn null and drop out of the sum.
// The filter is on paid_date, not sold_date, so these amounts need not add up to the sales.
QString summaryPaymentsSql(const SummaryPeriod& period)
{
    return QStringLiteral("SELECT CASE WHEN type = 'CASH' THEN 'Cash' ELSE 'Card' END AS kind, sum(CASE WHEN type = "
                          "'CASH' THEN amount ELSE amount + coalesce(card_fee, 0) END) AS sales FROM v_payment WHERE ") +
           summaryBetween("paid_date", period) + QStringLiteral(" AND type IN ('CASH', 'CARD', 'ONLINE') GROUP BY 1");
}

// isodow numbers Monday 1 to Sunday 7, which salesSummaryFromRows relies on for the names. days
// counts the dates that had sales, not the calendar days in the period.
QString summaryWeekdaysSql(const SummaryPeriod& period)
{
    return QStringLiteral("SELECT date_part('isodow', sold_date)::int AS weekday, sum(net_amount) AS sales, "
                          "count(DISTINCT order_id) AS orders, count(DISTINCT sold_date) AS days FROM v_sale_item WHERE ") +
           summaryBetween("sold_date", period) + QStringLiteral(" GROUP BY 1 ORDER BY 1");
}

// Days are filtered by sold_date but hours are taken from sold_at_local. An hour without sales has
// no row.
QString summaryHoursSql(const SummaryPeriod& period)
{
    return QStringLiteral("SELECT date_part('hour', sold_at_local)::int AS hour, sum(net_amount) AS sales, "
                          "count(DISTINCT order_id) AS orders FROM v_sale_item WHERE ") +
           summaryBetween("sold_date", period) + QStringLiteral(" GROUP BY 1 ORDER BY 1");
}

// Grouped by id, so a product sold under two names stays one row; max then picks one of the names.
QString summaryProductsSql(const SummaryPeriod& period)
{
    return QStringLiteral("SELECT max(product_name) AS name, max(category_id) AS category_id, sum(net_amount) AS sales, "
                          "sum(qty) AS qty FROM v_sale_item WHERE ") +
           summaryBetween("sold_date", period) + QStringLiteral(" GROUP BY product_id ORDER BY sales DESC LIMIT 10");
}

// Items without a category share one null group, which coalesce names. Its category_id stays null
// and ends up as nullopt in the row.
QString summaryCategoriesSql(const SummaryPeriod& period)
{
    return QStringLiteral("SELECT coalesce(max(category_name), 'No category') AS name, category_id, sum(net_amount) AS "
                          "sales, sum(qty) AS qty FROM v_sale_item WHERE ") +
           summaryBetween("sold_date", period) + QStringLiteral(" GROUP BY category_id ORDER BY sales DESC LIMIT 8");
}

// ---- rows ----

double reportNumber(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        // Parsing follows the C locale: " 12.50 " gives 12.5, while "1,234.50" does not parse and
        // counts 0. Text such as "nan" or "inf" does parse, so the next line also asks for a
        // finite number.
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? parsed : 0;
    }
    return 0;
}

// Does no reading of its own, so it can be run on any rows. The six lists differ only in content,
// not in type; a swapped pair would compile.
SalesSummary salesSummaryFromRows(const SummaryPeriod& period, const QList<QJsonObject>& totals,
                                  const QList<QJsonObject>& payments, const QList<QJsonObject>& weekdays,
                                  const QList<QJsonObject>& hours, const QList<QJsonObject>& products,
                                  const QList<QJsonObject>& categories)
{
    SalesSummary summary;
    summary.period = period;
    summary.current = summaryTotalsOf(totals, QStringLiteral("current"));
    summary.previous = summaryTotalsOf(totals, QStringLiteral("previous"));
    summary.lastYear = summaryTotalsOf(totals, QStringLiteral("lastYear"));

    // The payments query has no ORDER BY, so the rows are collected by name first and then listed
    // with Cash before Card.
    QHash<QString, double> byKind;
    for (const QJsonObject& row : payments)
        byKind.insert(summaryText(row.value(QStringLiteral("kind"))), reportNumber(row.value(QStringLiteral("sales"))));
    for (const QString& kind : {QStringLiteral("Cash"), QStringLiteral("Card")}) {
        const double amount = byKind.value(kind, 0);
        // A kind without takings is left out; with neither, the payments list is empty.
        if (amount != 0)
            summary.payments.push_back(SummaryRow{.name = kind, .sales = amount});
    }

    static const char* const weekdayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (const QJsonObject& row : weekdays) {
        const int weekday = summaryInt(row.value(QStringLiteral("weekday")));
        // Keeps the index into weekdayNames within 0 to 6. A missing weekday reads as 0 and is
        // skipped here as well.
        if (weekday < 1 || weekday > 7)
            continue;
        summary.weekdays.push_back(SummaryRow{.name = QString::fromLatin1(weekdayNames[weekday - 1]),
                                              .sales = reportNumber(row.value(QStringLiteral("sales"))),
                                              .orders = summaryInt(row.value(QStringLiteral("orders"))),
                                              .days = summaryInt(row.value(QStringLiteral("days")))});
    }
    for (const QJsonObject& row : hours) {
        const int hour = summaryInt(row.value(QStringLiteral("hour")));
        // Twelve-hour clock: 0 becomes 12am, 9 becomes 9am, 12 becomes 12pm and 13 becomes 1pm.
        const int twelve = hour % 12 == 0 ? 12 : hour % 12;
        summary.hours.push_back(SummaryRow{.name = QString::number(twelve) + (hour < 12 ? QStringLiteral("am") : QStringLiteral("pm")),
                                           .sales = reportNumber(row.value(QStringLiteral("sales"))),
                                           .orders = summaryInt(row.value(QStringLiteral("orders")))});
    }
    summary.products = summaryRankedRows(products);
    summary.categories = summaryRankedRows(categories);
    return summary;
}

// ---- reading ----

QString reportSiteId(ProviderContainer& container)
{
    // A missing id and an empty one are treated alike, before a query is made.
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId || siteId->isEmpty())
        throw AppException(QStringLiteral("No shop is open."));
    return *siteId;
}

QCoro::Task<QList<QList<QJsonObject>>> reportRowsEach(ProviderContainer& container, QString siteId, QStringList sqls)
{
    const std::shared_ptr<DsqlHttpClient> client = co_await settledValue(container, dsqlClientProvider);
    Clock& clock = container.read(clockProvider);
    // Tasks start at once: every query is under way before the first is awaited, and each is
    // awaited before a failure is passed on, so none outlives this call.
    std::vector<QCoro::Task<DsqlResult>> queries;
    queries.reserve(sqls.size());
    // The query texts carry no condition on the site; the shop is named only by the list passed
    // beside them.
    for (const QString& sql : sqls)
        queries.push_back(withDeadline(summaryQueryHolding(client, sql, {siteId}), clock, std::chrono::seconds(15)));
    const QList<DsqlResult> results = co_await awaitAll(std::move(queries));
    QList<QList<QJsonObject>> answers;
    for (const DsqlResult& result : results)
        answers.push_back(result.rows);
    co_return answers;
}

QCoro::Task<SalesSummary> salesSummary(ProviderContainer& container, SummaryPeriod period)
{
    // Read before the first wait, so all queries of one summary are for the same shop.
    const QString siteId = reportSiteId(container);
    QStringList sqls;
    const bool perSpan = summarySpansOverlap(period);
    if (perSpan)
        sqls << summarySpanTotalsSql(QStringLiteral("current"), period)
             << summarySpanTotalsSql(QStringLiteral("previous"), period.previous())
             << summarySpanTotalsSql(QStringLiteral("lastYear"), period.lastYear());
    else
        sqls << summaryTotalsSql(period);
    // The order here fixes the indexes at the end of this function. A new query must be added in
    // both places.
    sqls << summaryPaymentsSql(period) << summaryWeekdaysSql(period) << summaryHoursSql(period)
         << summaryProductsSql(period) << summaryCategoriesSql(period);
    const QList<QList<QJsonObject>> rows = co_await reportRowsEach(container, siteId, sqls);
    // The totals take the first 3 answers or the first 1, and five more follow: 8 in all with
    // separate spans, otherwise 6.
    const qsizetype spans = perSpan ? 3 : 1;
    QList<QJsonObject> totals;
    for (qsizetype i = 0; i < spans; ++i)
        totals += rows[i];
    co_return salesSummaryFromRows(period, totals, rows[spans], rows[spans + 1], rows[spans + 2], rows[spans + 3],
                                   rows[spans + 4]);
}

QCoro::Task<SalesSummary> watchedSalesSummary(Ref& ref, const SummaryPeriod& period)
{
    // The value is not used here; the watch ties the summary to the chosen shop, and salesSummary
    // reads the id itself.
    ref.watch(currentSiteIdProvider);
    if (!settled(ref.watch(dsqlClientProvider))) {
        co_await untilReplaced(ref);   // rebuilt once the client is there
        co_return SalesSummary{};
    }
    co_return co_await salesSummary(ref.container(), period);
}

}  // namespace brelvo
