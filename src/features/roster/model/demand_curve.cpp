#include "features/roster/model/demand_curve.h"

#include "features/food_safety/model/day_key.h"
#include "features/roster/model/coverage_layout.h"

#include <QLocale>

#include <algorithm>

namespace brelvo {

QString label(BusyLevel level)
{
    switch (level) {
    case BusyLevel::quiet: return QStringLiteral("Quiet");
    case BusyLevel::busy: return QStringLiteral("Busy");
    case BusyLevel::veryBusy: return QStringLiteral("Very busy");
    }
    return {};
}

int DemandCurve::peak() const
{
    int most = 0;
    for (const QMap<int, int>& hours : byWeekdayHour)
        for (int orders : hours)
            most = std::max(most, orders);
    return most;
}

int DemandCurve::ordersOn(int weekday, int hour) const
{
    return byWeekdayHour.value(weekday).value(hour, 0);
}

int DemandCurve::ordersAt(int hour) const
{
    int sum = 0;
    for (const QMap<int, int>& hours : byWeekdayHour)
        sum += hours.value(hour, 0);
    return sum;
}

std::optional<BusyLevel> DemandCurve::levelOn(int weekday, int hour) const
{
    const int orders = ordersOn(weekday, hour);
    if (orders < 4)
        return std::nullopt;
    const double share = static_cast<double>(orders) / peak();
    if (share >= 2.0 / 3.0)
        return BusyLevel::veryBusy;
    if (share >= 1.0 / 3.0)
        return BusyLevel::busy;
    return BusyLevel::quiet;
}

std::optional<CoverageAxis> DemandCurve::tradingAxis() const
{
    std::optional<int> first;
    std::optional<int> last;
    for (int hour = 0; hour < 24; ++hour) {
        if (ordersAt(hour) < 4)
            continue;
        if (!first)
            first = hour;
        last = hour;
    }
    if (!first)
        return std::nullopt;
    return CoverageAxis{*first * 60, (*last + 1) * 60};
}

QString rosterDemandSql(const QDate& from, const QDate& to)
{
    return QStringLiteral("SELECT date_part('isodow', sold_at_local)::int AS weekday, date_part('hour', "
                          "sold_at_local)::int AS hour, COUNT(DISTINCT order_id) AS orders FROM v_sale_item WHERE "
                          "sold_date >= DATE '") +
           dayKey(from) + QStringLiteral("' AND sold_date < DATE '") + dayKey(to) +
           QStringLiteral("' GROUP BY 1, 2 ORDER BY 1, 2");
}

namespace {

std::optional<int> demandWholeNumber(const QJsonValue& value)
{
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    else
        return std::nullopt;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

}  // namespace

DemandCurve demandCurveFromRows(const QList<QJsonObject>& rows)
{
    DemandCurve curve;
    for (const QJsonObject& row : rows) {
        const std::optional<int> weekday = demandWholeNumber(row.value("weekday"));
        const std::optional<int> hour = demandWholeNumber(row.value("hour"));
        const std::optional<int> orders = demandWholeNumber(row.value("orders"));
        if (!weekday || !hour || !orders)
            continue;
        if (*weekday < 1 || *weekday > 7 || *hour < 0 || *hour > 23)
            continue;
        curve.byWeekdayHour[*weekday][*hour] = *orders;
    }
    curve.weeks = 4;
    return curve;
}

}  // namespace brelvo
