#pragma once

// How the shop did over a period, against the period before it and the same period a year
// earlier, from the reporting service's views v_sale_item and v_payment. Nothing here draws.

#include "base/clock.h"
#include "base/di/future_provider.h"
#include "base/di/provider_family.h"

#include <QDate>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

class ProviderContainer;

enum class SummaryRange { thisWeek, lastWeek, thisMonth, lastMonth, custom };

struct SummaryPeriod {
    SummaryRange range = SummaryRange::thisWeek;
    QDate from;   // first day, inclusive
    QDate to;     // last day, inclusive

    static SummaryPeriod of(SummaryRange range, QDate today);
    SummaryPeriod previous() const;
    SummaryPeriod lastYear() const;
    int days() const;
    // "5 Mar 2025", "3-9 Mar 2025", "28 Feb - 6 Mar 2025" or "28 Dec 2024 - 3 Jan 2025".
    QString label() const;
    bool overlaps(const SummaryPeriod& other) const { return from <= other.to && other.from <= to; }

    bool operator==(const SummaryPeriod&) const = default;
};

inline size_t qHash(const SummaryPeriod& period, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(period.range), period.from, period.to);
}

// The chosen period of the summary page; starts at this week.
class SummaryPeriodChoice {
public:
    explicit SummaryPeriodChoice(const Clock& clock);
    const SummaryPeriod& period() const { return m_period; }
    // Recomputed for today, also for the range already chosen.
    SummaryPeriod choose(SummaryRange range);
    SummaryPeriod custom(QDate from, QDate to);

private:
    const Clock& m_clock;
    SummaryPeriod m_period;
};

struct SummaryTotals {
    double sales = 0;
    int orders = 0;
    double items = 0;

    bool operator==(const SummaryTotals&) const = default;
};

struct SummaryRow {
    QString name;
    double sales = 0;
    int orders = 0;
    double qty = 0;
    int days = 0;
    std::optional<QString> categoryId{};

    bool operator==(const SummaryRow&) const = default;
};

struct SalesSummary {
    SummaryPeriod period;
    SummaryTotals current;
    SummaryTotals previous;
    SummaryTotals lastYear;
    QList<SummaryRow> payments;
    QList<SummaryRow> weekdays;
    QList<SummaryRow> hours;
    QList<SummaryRow> products;
    QList<SummaryRow> categories;

    bool isEmpty() const { return current.orders == 0; }
};

struct SummaryMeasure {
    QString label;
    std::function<QString(double)> format;
    std::function<double(const SummaryTotals&)> value;
};

// "Sales", "Number of sales", "Average sale", "Items sold".
const QList<SummaryMeasure>& summaryMeasures();
// "$1,234.50".
QString summaryMoney(double amount);
// "#,##0.##": thousands grouped, at most two decimals, none when whole.
QString summaryQuantity(double value);
// Two decimals, no grouping and no symbol: 12.50, -12.50.
QString summaryTwoDecimals(double value);

QString previousLabel(const SummaryPeriod& period);
// "+12%", "0%", "-12%"; none when `comparison` is 0.
std::optional<QString> changeText(double current, double comparison);

QString summaryTotalsSql(const SummaryPeriod& period);
// One totals query per span, for periods whose spans share days (one CASE would give a shared
// day to the first span only).
QString summarySpanTotalsSql(const QString& name, const SummaryPeriod& span);
QString summaryPaymentsSql(const SummaryPeriod& period);
QString summaryWeekdaysSql(const SummaryPeriod& period);
QString summaryHoursSql(const SummaryPeriod& period);
QString summaryProductsSql(const SummaryPeriod& period);
QString summaryCategoriesSql(const SummaryPeriod& period);
// Whether the period's three spans share a day, so its totals go one query per span.
bool summarySpansOverlap(const SummaryPeriod& period);

SalesSummary salesSummaryFromRows(const SummaryPeriod& period, const QList<QJsonObject>& totals,
                                  const QList<QJsonObject>& payments, const QList<QJsonObject>& weekdays,
                                  const QList<QJsonObject>& hours, const QList<QJsonObject>& products,
                                  const QList<QJsonObject>& categories);

// "No shop is open." without a site; the first failing query fails it all.
QCoro::Task<SalesSummary> salesSummary(ProviderContainer& container, SummaryPeriod period);

QCoro::Task<SalesSummary> watchedSalesSummary(Ref& ref, const SummaryPeriod& period);
inline const FutureProviderFamily<SalesSummary, SummaryPeriod> salesSummaryProvider{AutoDispose, &watchedSalesSummary};

// Shared by the summary and the revenue report: the queries at once for the site, each given up
// after 15 s on the clock, their rows in the queries' order; the first failure fails them all.
QCoro::Task<QList<QList<QJsonObject>>> reportRowsEach(ProviderContainer& container, QString siteId, QStringList sqls);
// The current site id, else "No shop is open.".
QString reportSiteId(ProviderContainer& container);
// A value as a number: a number as it is, numeric text parsed, 0 otherwise.
double reportNumber(const QJsonValue& value);

}  // namespace brelvo
