/*
 * Works out the figures, labels and colours of the day and wastage reports. dayReportOf reads
 * orders, then item lines, then payments; lines look up the hour already found for their order, so
 * orders come first. Names are grouped by DayReportRanking, which wastageReportOf uses too. The
 * DayReport methods work from the gathered figures at each call and store nothing.
 */
#include "features/settings/ui/reports/day_report_look.h"

#include "core/theme/category_paint.h"
#include "core/theme/oklch.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// Groups by name in first-seen order, then sorts by value, highest first; equal values keep
// the order in which they were first seen.
class DayReportRanking {
public:
    // Finds or starts the entry for a name. The reference points into m_entries, which a later
    // call may grow and move, so finish with it before the next call on the same ranking.
    DayReportRank& entry(const QString& name)
    {
        const auto found = m_index.constFind(name);
        if (found != m_index.cend())
            return m_entries[*found];
        m_index.insert(name, m_entries.size());
        m_entries.append(DayReportRank{.name = name});
        return m_entries.back();
    }
    // Closes the ranking: sorting moves the entries but leaves m_index as it was, so entry() must
    // not follow. `total` may be null.
    QList<DayReportRank> ranked(double* total)
    {
        double sum = 0;
        for (const DayReportRank& rank : m_entries)
            sum += rank.value;
        // Whole percents, cut and not rounded, so they can add up to less than 100: three equal
        // values give 33 each.
        for (DayReportRank& rank : m_entries)
            rank.share = sum != 0 ? static_cast<int>(std::trunc(rank.value / sum * 100)) : 0;
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const DayReportRank& a, const DayReportRank& b) { return a.value > b.value; });
        if (total)
            *total = sum;
        return m_entries;
    }

private:
    QHash<QString, qsizetype> m_index;
    QList<DayReportRank> m_entries;
};

// Takes a number or numeric text, with spaces around it allowed. Missing or null gives `absent`,
// text that is no number gives `unreadable`, so a caller can treat the two differently.
double dayReportStoredQuantity(const QJsonValue& qty, double absent, double unreadable)
{
    if (qty.isUndefined() || qty.isNull())
        return absent;
    if (qty.isDouble())
        return qty.toDouble();
    bool ok = false;
    const double read = qty.toVariant().toString().trimmed().toDouble(&ok);
    return ok ? read : unreadable;
}

QString dayReportText(const QJsonValue& value, const QString& otherwise)
{
    return value.isString() ? value.toString() : otherwise;
}

// A line without a quantity counts as one piece, one with unreadable text as none.
double dayReportLineQuantity(const QJsonValue& qty)
{
    return dayReportStoredQuantity(qty, 1, 0);
}

// 3 stays 3, while a fractional quantity counts as one piece: 0.75 and 2.5 both give 1.
double dayReportWholeOf(double quantity)
{
    return quantity == std::floor(quantity) ? quantity : 1;
}

}  // namespace

double dayReportCountedQuantity(const QJsonObject& line)
{
    return dayReportLineQuantity(line.value(QLatin1String("qty")));
}

double dayReportWholeQuantity(const QJsonObject& line)
{
    return dayReportWholeOf(dayReportLineQuantity(line.value(QLatin1String("qty"))));
}

// Up to three decimals without trailing zeros: 2.500 becomes 2.5, and 10.000 becomes 10, as the
// pattern takes the point along when only zeros follow it.
QString dayReportItemsLabel(double quantity)
{
    QString text = QString::number(quantity, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
        const QRegularExpressionMatch match = trailing.match(text);
        if (match.hasMatch())
            text.remove(match.capturedStart(), match.capturedLength());
    }
    return text;
}

// A cut name is 15 characters again: 12 and three dots.
QString dayReportAxisLabel(const QString& name)
{
    return name.size() > 15 ? name.left(12) + QStringLiteral("...") : name;
}

// Covers at least hours 10 to 17, plus one on each side: no hours give 9 to 18, hours 8 and 20
// give 7 to 21. Hour 0 gives -1 and hour 23 gives 24, so the ends are not always clock hours.
DayReportAxis dayReportAxisOf(const QList<int>& hours)
{
    int lowest = 10;
    int highest = 17;
    for (const int hour : hours) {
        lowest = std::min(lowest, hour);
        highest = std::max(highest, hour);
    }
    return {lowest - 1, highest + 1};
}

// The end is counted back from the next midnight in `zone`, not 24 hours on from the start, so
// days of 23 or 25 hours also end at their last second.
QPair<QDateTime, QDateTime> dayReportWastageWindow(QDate day, const QTimeZone& zone)
{
    return {QDateTime(day, QTime(0, 0), zone), QDateTime(day.addDays(1), QTime(0, 0), zone).addSecs(-1)};
}

double DayReport::cashShare() const
{
    return totalRevenue() != 0 ? cash / totalRevenue() * 100 : 0;
}

double DayReport::cardShare() const
{
    return totalRevenue() != 0 ? card / totalRevenue() * 100 : 0;
}

// On a tie the later entry in `hours` wins: 50 at 9, then 50 at 14, gives 14. No hours give no
// peak.
std::optional<DayReportHour> DayReport::peakHour() const
{
    std::optional<DayReportHour> peak;
    for (const DayReportHour& hour : hours)
        if (!peak || hour.revenue >= peak->revenue)
            peak = hour;
    return peak;
}

std::optional<DayReportHour> DayReport::busiestHour() const
{
    std::optional<DayReportHour> busiest;
    for (const DayReportHour& hour : hours)
        if (!busiest || hour.orders >= busiest->orders)
            busiest = hour;
    return busiest;
}

DayReportAxis DayReport::axis() const
{
    QList<int> withData;
    for (const DayReportHour& hour : hours)
        withData.append(hour.hour);
    return dayReportAxisOf(withData);
}

// With one hour or none, the width shrinks as the axis grows. Hour 12 has an axis of 9 to 18, so
// 0.3 / (17 - 10 + 2), about 0.033. The axis reaches at least from 9 to 18, so the divisor is 9 or
// more.
double DayReport::columnWidth() const
{
    if (hours.size() >= 2)
        return 0.7;
    const DayReportAxis range = axis();
    // The axis runs one hour beyond each end: its lowest and highest hours with data are one in.
    return 0.3 / ((range.last - 1) - (range.first + 1) + 2);
}

DayReport dayReportOf(const DayReportData& data, const QTimeZone& zone)
{
    DayReport report;
    report.orderCount = static_cast<int>(data.orders.size());

    QHash<QString, std::optional<int>> hourOfOrder;   // by sort key: lines share their order's date
    QHash<int, qsizetype> hourIndex;
    // Hours are stored as first seen, not in clock order. The reference holds until the next call.
    const auto hourEntry = [&](int hour) -> DayReportHour& {
        const auto found = hourIndex.constFind(hour);
        if (found != hourIndex.cend())
            return report.hours[*found];
        hourIndex.insert(hour, report.hours.size());
        report.hours.append(DayReportHour{.hour = hour});
        return report.hours.back();
    };
    // Each order's date is read once: for its hour's figures and for the chart.
    QList<std::pair<std::optional<int>, double>> hourlySales;
    hourlySales.reserve(data.orders.size());
    DayReportHours hours(zone);
    for (const QJsonObject& order : data.orders) {
        const double sale = dayReportMoney(order.value(QLatin1String("total")).toObject().value(QLatin1String("sale")));
        report.ordersValue += sale;
        const std::optional<int> hour = hours.of(order.value(QLatin1String("date")));
        // An order without an hour still counts here and in ordersValue; the hourly figures leave
        // it out.
        hourlySales.append({hour, sale});
        hourOfOrder.insert(order.value(QLatin1String("sk")).toString(), hour);
        if (!hour)
            continue;
        DayReportHour& entry = hourEntry(*hour);
        entry.revenue += sale;
        ++entry.orders;
    }
    report.orderSeries = DayReportsController::orderChartSeries(hourlySales);

    DayReportRanking items;
    DayReportRanking categories;
    for (const QJsonObject& line : data.items) {
        const double price = dayReportMoney(line.value(QLatin1String("price")));
        const double counted = dayReportLineQuantity(line.value(QLatin1String("qty")));
        const double whole = dayReportWholeOf(counted);
        report.itemsSold += counted;
        report.itemsValue += price;

        // The order's hour wins, even when it is none; the line's own date is read only if its
        // order is not found.
        const auto ordered = hourOfOrder.constFind(line.value(QLatin1String("sk")).toString());
        const std::optional<int> hour =
            ordered != hourOfOrder.cend() ? *ordered : hours.of(line.value(QLatin1String("date")));
        if (hour) {
            DayReportHour& entry = hourEntry(*hour);
            entry.itemsValue += price;
            entry.itemsQuantity += whole;
        }

        const QJsonValue cat = line.value(QLatin1String("cat"));
        DayReportRank& item = items.entry(dayReportText(line.value(QLatin1String("name")), QStringLiteral("Unknown")));
        item.value += price;
        item.quantity += whole;
        item.summaryQuantity += whole;
        // The last line seen for an item decides its category.
        item.category = dayReportText(cat, QStringLiteral("Unknown"));

        DayReportRank& category = categories.entry(dayReportText(cat, QStringLiteral("Uncategorized")));
        category.value += price;
        category.quantity += whole;
        // Cut here, unlike quantity: 2.5 adds 2 here and 1 to quantity.
        category.summaryQuantity += std::trunc(counted);
    }
    report.topItems = items.ranked(nullptr);
    report.categories = categories.ranked(&report.categoriesTotal);

    // The cash-out handed over on a card is no sale; an order's counts once, the largest of its
    // card payments.
    QHash<QString, double> cardCashout;
    for (const QJsonObject& payment : data.payments) {
        const QString type = payment.value(QLatin1String("type")).toString();
        if (type.compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0) {
            report.cash += dayReportMoney(payment.value(QLatin1String("amt")));
        } else if (type.compare(QLatin1String("CARD"), Qt::CaseInsensitive) == 0) {
            report.card += dayReportMoney(payment.value(QLatin1String("amt")))
                           + dayReportMoney(payment.value(QLatin1String("fee")));
            const QJsonValue order = payment.value(QLatin1String("ordId"));
            const QString key = order.isString() ? order.toString() : payment.value(QLatin1String("sk")).toString();
            // Two card payments of one order, 30 and 20, each with `out` 10, add 50 to card, fees
            // aside, and take off 10, not 20. A new key starts at 0.
            cardCashout[key] = std::max(cardCashout.value(key), dayReportMoney(payment.value(QLatin1String("out"))));
        }
    }
    // Waits for the loop to end, as an order's largest cash-out is not known before its last
    // payment.
    for (const double cashout : std::as_const(cardCashout))
        report.card -= cashout;
    return report;
}

WastageReport wastageReportOf(const QList<WastageLog>& logs, const QList<Category>& categories)
{
    QHash<QString, QString> names;
    for (const Category& category : categories)
        if (!names.contains(category.id))
            names.insert(category.id, category.name);
    DayReportRanking ranking;
    WastageReport report;
    for (const WastageLog& log : logs) {
        // Grouping goes by name, so categories that share a name share an entry. Logs with no
        // category or an unknown one are gathered under Uncategorized.
        const QString name = log.catId && names.contains(*log.catId) ? names.value(*log.catId)
                                                                     : QStringLiteral("Uncategorized");
        DayReportRank& entry = ranking.entry(name);
        entry.value += log.totalCost;
        entry.quantity += log.quantity;
        entry.summaryQuantity += log.quantity;
    }
    report.entries = ranking.ranked(&report.totalCost);
    return report;
}

// The chart colour of a category for the theme: its swatch's strong colour (stone without
// one); for wastage a shade darker, 0.15 less lightness.
QColor chartColorFor(const PosTokens& tokens, const Category* category, bool wastage)
{
    const PaintedSwatch& paint = category ? CategoryPaint::paint(&category->resolvedSwatch(), category->tone, tokens)
                                          : CategoryPaint::paint(nullptr, std::nullopt, tokens);
    if (!wastage)
        return paint.edge;
    // Only lightness changes: 0.60 becomes 0.45, while 0.18 would fall to 0.03 and is held at
    // 0.05.
    Oklch shade = Oklch::fromColor(paint.edge);
    shade.l = std::clamp(shade.l - 0.15, 0.05, 1.0);
    return shade.toColor();
}

}  // namespace brelvo
