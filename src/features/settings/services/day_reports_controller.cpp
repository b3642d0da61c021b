/*
 * Builds the day report in two steps, a wide read and then a narrowing. fetchData turns the day
 * into a sort-key range, reads orders and payments side by side, and keeps only what is stamped
 * with the day. The order of the later steps matters: salesOf takes held money out of the orders
 * first, and saleLines then flattens what is left, so the lines and the orders agree. The chart
 * functions work on such orders afterwards and get their hours through DayReportHours, which
 * remembers per day whether the quick way of reading an hour may be used.
 */
#include "features/settings/services/day_reports_controller.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_site.h"
#include "exceptions/app_exception.h"
#include "features/pos/model/cart_item.h"
#include "features/settings/services/register_providers.h"
#include "utils/date_extensions.h"
#include "utils/double_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <QJsonArray>

#include <exception>

namespace brelvo {

namespace {

// Takes the items out of the table's attribute form, so that the code below can look up keys such
// as "date" and "total" directly.
QList<QJsonObject> dayReportPlainItems(const QList<QJsonObject>& items)
{
    QList<QJsonObject> plain;
    plain.reserve(items.size());
    for (const QJsonObject& item : items)
        plain.append(ddbToJson(item));
    return plain;
}

}  // namespace

// Text is read with a decimal point whatever the device's locale: " 12.50 " gives 12.5, while
// "12,50" does not parse and counts as 0.
double dayReportMoney(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double read = value.toString().trimmed().toDouble(&ok);
        return ok ? read : 0;
    }
    return 0;
}

namespace {

std::optional<int> hourOfText(const QString& text, const QTimeZone& zone)
{
    const std::optional<QDateTime> time = DateTimeTz::tryParseToSame(text, zone);
    if (!time || !time->isValid())
        return std::nullopt;
    return time->time().hour();
}

// The date goes along with the hour because steadyAround needs it to decide whether the hour may
// be used as written.
struct StampHour {
    QDate date;
    int hour = 0;
};

// The date and hour of "yyyy-MM-ddTHH:mm:ss[.f…]±HH:MM" with a valid date and time; nothing
// for any other text, however readable.
std::optional<StampHour> tillStampHour(QStringView text)
{
    // Reads exactly `count` ASCII digits; a sign, a blank or a digit of another script fails it.
    // It does not look at the text's length, so the size check below has to come before the first
    // call.
    const auto number = [&](qsizetype at, qsizetype count, int* value) {
        *value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            *value = *value * 10 + (c - u'0');
        }
        return true;
    };
    // 19 characters up to the seconds and 6 for an offset such as "+02:00". From this length on,
    // every fixed position read below exists.
    constexpr qsizetype kShortest = 25;  // seconds and offset, no fraction
    if (text.size() < kShortest)
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, offset = 0;
    if (!number(0, 4, &year) || text[4] != u'-' || !number(5, 2, &month) || text[7] != u'-' || !number(8, 2, &day)
        || text[10] != u'T' || !number(11, 2, &hour) || text[13] != u':' || !number(14, 2, &minute) || text[16] != u':'
        || !number(17, 2, &second))
        return std::nullopt;
    // The offset is the last six characters, so a fraction is whatever lies between index 19 and
    // it. With ".123" the text has 29 characters, offsetAt is 23 and the digits at 20 to 22 are
    // checked. An offsetAt of 20 means a point with no digits after it, which is refused.
    const qsizetype offsetAt = text.size() - 6;
    if (offsetAt > 19) {
        int fraction = 0;
        if ((text[19] != u'.' && text[19] != u',') || offsetAt == 20 || !number(20, offsetAt - 20, &fraction))
            return std::nullopt;
    }
    // The offset has to be there, but its value plays no part in the result: the hour wanted is
    // the one written.
    if ((text[offsetAt] != u'+' && text[offsetAt] != u'-') || !number(offsetAt + 1, 2, &offset)
        || text[offsetAt + 3] != u':' || !number(offsetAt + 4, 2, &offset))
        return std::nullopt;
    // The digits alone would let a 30 February through; QDate refuses it. An hour of 24 or a
    // second of 60 is turned down here too, which leaves such a text to the full parser.
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return StampHour{date, hour};
}

}  // namespace

std::optional<int> dayReportHour(const QJsonValue& date, const QTimeZone& zone)
{
    if (!date.isString())
        return std::nullopt;
    return hourOfText(date.toString(), zone);
}

std::optional<int> DayReportHours::of(const QJsonValue& date)
{
    if (!date.isString())
        return std::nullopt;
    const QString text = date.toString();
    // With one offset all around the day, the wall clock of the text is the one it names.
    if (const std::optional<StampHour> stamp = tillStampHour(text); stamp && steadyAround(stamp->date))
        return stamp->hour;
    return hourOfText(text, m_zone);
}

// The answer is kept per day, so a day with hundreds of orders asks the zone's rules once. It
// stays valid because the zone is set only at construction.
bool DayReportHours::steadyAround(QDate day)
{
    const auto known = m_steadyDays.constFind(day.toJulianDay());
    if (known != m_steadyDays.cend())
        return *known;
    // The whole read weighs the offsets a day either side of the stamp taken as UTC.
    const QDateTime from(day.addDays(-1), QTime(0, 0), QTimeZone::utc());
    // For a stamp of the 10th the window runs from the 9th at 00:00 to the 12th at 00:00 UTC, the
    // end left out: the day itself and one whole day on each side.
    const QDateTime to(day.addDays(2), QTime(0, 0), QTimeZone::utc());
    // Stays false for a zone that is invalid or lists no transitions; its stamps then take the
    // full parse, which costs time but needs no such knowledge.
    bool steady = false;
    if (m_zone.isValid() && m_zone.hasTransitions() && from.isValid() && to.isValid()) {
        // nextTransition looks strictly after the given instant, so starting a millisecond early
        // lets a change exactly at `from` count. An invalid result means no change lies ahead.
        const QTimeZone::OffsetData next = m_zone.nextTransition(from.addMSecs(-1));
        steady = !next.atUtc.isValid() || next.atUtc >= to;
    }
    m_steadyDays.insert(day.toJulianDay(), steady);
    return steady;
}

// The range reaches past the day in `zone`, so whatever is read with it still has to go through
// stampedOn.
QPair<QString, QString> DayReportsController::dayRange(QDate day, const QTimeZone& zone)
{
    const WallClockDaySpan span = wallClockDaySpan(day, zone);
    return DynamoService::getRangeAsIdStrings(span.from, span.to, 12);
}

// An item whose "date" is absent, not text or unreadable belongs to no day and is dropped.
QList<QJsonObject> DayReportsController::stampedOn(const QList<QJsonObject>& items, QDate day, const QTimeZone& zone)
{
    QList<QJsonObject> kept;
    for (const QJsonObject& item : items) {
        const QJsonValue date = item.value("date");
        const std::optional<QDateTime> stamp =
            date.isString() ? DateTimeTz::tryParseToSame(date.toString(), zone) : std::nullopt;
        if (stamp && stamp->date() == day)
            kept.append(item);
    }
    return kept;
}

QCoro::Task<DayReportData> DayReportsController::fetchData(QDate day)
{
    const std::optional<Site> site = co_await settledValue(m_container, currentSiteProvider);
    if (!site)
        throw AppException(QStringLiteral("No shop is open."));
    const Register till = m_container.read(currentRegisterProvider);
    const QPair<QString, QString> range = dayRange(day, m_container.read(clockProvider).timeZone());

    // Both reads run at once; the second is waited for even when the first failed, so neither
    // outlives the fetch.
    QCoro::Task<QList<QJsonObject>> ordersRead = fetchOrderItemsForDay(site->id, range);
    QCoro::Task<QList<QJsonObject>> paymentsRead = fetchPaymentsForDay(site->id, till.id, range);
    // The first error is held here until both reads are over. If both fail, the orders' error is
    // the one thrown, as the second catch does not overwrite it.
    std::exception_ptr failure;
    DayReportData data;
    try {
        data.orders = co_await std::move(ordersRead);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        data.payments = co_await std::move(paymentsRead);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    // The payments skip salesOf, so money paid for a voucher or account credit stays among them
    // although the orders no longer show it.
    data.orders = salesOf(stampedOn(data.orders, day, zone));
    data.payments = stampedOn(data.payments, day, zone);
    data.items = saleLines(data.orders, site->categories);
    co_return data;
}

// The site id and range are taken by value: the coroutine keeps its own copies while it is
// suspended, instead of relying on the caller's objects.
QCoro::Task<QList<QJsonObject>> DayReportsController::fetchOrderItemsForDay(QString siteId, QPair<QString, QString> range)
{
    DynamoService& table = m_container.read(dynamoServiceProvider);
    const QString prefix = QStringLiteral("ORDER#");
    // Only these attributes are asked for, so a report that needs another field of an order must
    // have it added here.
    FetchListOptions options{.between = QPair<QString, QString>{prefix + range.first, prefix + range.second},
                             .fields = QStringLiteral("sk,date,items,total,stat")};
    co_return dayReportPlainItems(co_await table.fetchList(QStringLiteral("SITE#") + siteId, prefix, options));
}

QCoro::Task<QList<QJsonObject>> DayReportsController::fetchPaymentsForDay(QString siteId, QString registerId,
                                                                          QPair<QString, QString> range)
{
    DynamoService& table = m_container.read(dynamoServiceProvider);
    // The closing '#' ends the register's id; without it the prefix for register "1" would also
    // match the keys of register "12".
    const QString prefix = QStringLiteral("PAYMENT#") + registerId + QLatin1Char('#');
    FetchListOptions options{.between = QPair<QString, QString>{prefix + range.first, prefix + range.second}};
    co_return dayReportPlainItems(co_await table.fetchList(QStringLiteral("SITE#") + siteId, prefix, options));
}

QList<QJsonObject> DayReportsController::salesOf(const QList<QJsonObject>& orders)
{
    QList<QJsonObject> sales;
    // Each order is a copy, so its items and total can be changed below while the caller's list
    // stays as it was.
    for (QJsonObject order : orders) {
        // An empty status equals neither of the two, so such an order counts as a sale.
        const std::optional<OrderStatus> status = OrderStatuses::fromDbName(order.value("stat").toString());
        if (status == OrderStatus::cancelled || status == OrderStatus::rejected)
            continue;
        QJsonArray goods;
        double held = 0;
        const QJsonArray lines = order.value("items").toArray();
        for (const QJsonValue& entry : lines) {
            const QJsonObject line = entry.toObject();
            const QJsonValue id = line.value("prdId");
            if (holdsMoneyForLater(ProductTypes::fromDbName(line.value("prdType").toString()),
                                   id.isString() ? std::optional(id.toString()) : std::nullopt))
                held += dayReportMoney(line.value("price"));
            else
                goods.append(line);
        }
        // An order without any lines also passes here, 0 being equal to 0, and keeps its total.
        // The check must therefore stay ahead of the one for empty goods, which would drop it.
        if (goods.size() == lines.size()) {
            sales.append(order);
            continue;
        }
        if (goods.isEmpty())
            continue;
        // Only "sale" is replaced; the other entries of "total" stay as read. With goods at 30 and
        // a voucher at 20, `held` is 20 and the voucher's line is gone from "items".
        QJsonObject total = order.value("total").toObject();
        total.insert("sale", saleLessHeldMoney(dayReportMoney(total.value("sale")), held));
        order.insert("total", total);
        order.insert("items", goods);
        sales.append(order);
    }
    return sales;
}

QList<QJsonObject> DayReportsController::saleLines(const QList<QJsonObject>& orders, const QList<Category>& categories)
{
    // Holds pointers into `categories`, so it must not outlive this call.
    QHash<QString, const Category*> byId;
    for (const Category& category : categories)
        if (!byId.contains(category.id))
            byId.insert(category.id, &category);   // the first of a repeated id
    const QString nameKey = QStringLiteral("name"), catKey = QStringLiteral("cat"), catIdKey = QStringLiteral("catId"),
                  colourKey = QStringLiteral("catClr"), productKey = QStringLiteral("prdId"),
                  baseKey = QStringLiteral("base"), priceKey = QStringLiteral("price"),
                  optionsKey = QStringLiteral("opts"), quantityKey = QStringLiteral("qty");
    const QString skKey = QStringLiteral("sk"), dateKey = QStringLiteral("date"),
                  orderTotalKey = QStringLiteral("orderTotal");
    // Each line starts as a copy of its order's, which starts as a copy of one with every key:
    // a copy costs less than keys added one at a time.
    const QJsonObject blank{{skKey, QJsonValue()},     {dateKey, QJsonValue()},    {orderTotalKey, QJsonValue()},
                            {nameKey, QJsonValue()},   {catKey, QJsonValue()},     {catIdKey, QJsonValue()},
                            {colourKey, QJsonValue()}, {productKey, QJsonValue()}, {baseKey, QJsonValue()},
                            {priceKey, QJsonValue()},  {optionsKey, QJsonArray()}};
    QList<QJsonObject> lines;
    for (const QJsonObject& order : orders) {
        const QJsonArray items = order.value(QLatin1String("items")).toArray();
        if (items.isEmpty())
            continue;
        QJsonObject ofOrder = blank;
        ofOrder.insert(skKey, order.value(QLatin1String("sk")));
        ofOrder.insert(dateKey, order.value(QLatin1String("date")));
        // The same order total is repeated on every line: three lines of an order of 30 would add
        // up to 90, so it must be counted once per order. It is copied as stored and may be text.
        ofOrder.insert(orderTotalKey, order.value(QLatin1String("total")).toObject().value(QLatin1String("sale")));
        for (const QJsonValue& entry : items) {
            const QJsonObject item = entry.toObject();
            const QJsonValue catId = item.value(QLatin1String("catId"));
            // A category id that is not text, or that the site no longer has, finds nothing; the
            // line then keeps its "catId" but has a null "cat" and "catClr".
            const Category* category = catId.isString() && !byId.isEmpty() ? byId.value(catId.toString()) : nullptr;
            QJsonObject line = ofOrder;
            // Inserting an undefined value removes the key, so an item without a "name" gives a
            // line without that key rather than with null. The same goes for the other values
            // copied straight from the item.
            line.insert(nameKey, item.value(QLatin1String("name")));
            if (category)
                line.insert(catKey, category->name);
            line.insert(catIdKey, catId);
            if (category && category->color)
                line.insert(colourKey, *category->color);
            line.insert(productKey, item.value(QLatin1String("prdId")));
            line.insert(baseKey, item.value(QLatin1String("base")));
            line.insert(priceKey, item.value(QLatin1String("price")));
            if (const QJsonArray chosen = item.value(QLatin1String("options")).toArray(); !chosen.isEmpty()) {
                QJsonArray options;
                for (const QJsonValue& option : chosen)
                    options.append(option.toObject().value(QLatin1String("name")));
                line.insert(optionsKey, options);
            }
            // The blank line has no quantity key, so a line has one only if its item did.
            if (const QJsonValue quantity = item.value(QLatin1String("qty")); !quantity.isUndefined())
                line.insert(quantityKey, quantity);
            lines.append(std::move(line));
        }
    }
    return lines;
}

QList<QPair<int, double>> DayReportsController::orderChartSeries(const QList<QJsonObject>& orders, const QTimeZone& zone)
{
    // One reader serves the whole list, so orders of the same day share its remembered answer.
    DayReportHours hours(zone);
    QList<std::pair<std::optional<int>, double>> hourlySales;
    hourlySales.reserve(orders.size());
    for (const QJsonObject& order : orders)
        hourlySales.append(
            {hours.of(order.value(QLatin1String("date"))),
             dayReportMoney(order.value(QLatin1String("total")).toObject().value(QLatin1String("sale")))});
    return orderChartSeries(hourlySales);
}

QList<QPair<int, double>> DayReportsController::orderChartSeries(const QList<std::pair<std::optional<int>, double>>& hourlySales)
{
    QList<QPair<int, double>> series;
    for (const auto& [hour, sale] : hourlySales) {
        if (!hour)
            continue;
        // A linear search is enough, as there are at most 24 hours, and it keeps the order of
        // first occurrence: sales of 5 at 9, 7 at 14 and 2.5 at 9 give (9, 7.5), (14, 7).
        auto at = std::find_if(series.begin(), series.end(), [&](const auto& entry) { return entry.first == *hour; });
        if (at == series.end())
            series.append({*hour, roundToPrecision(sale, 0.01)});
        else
            at->second = roundToPrecision(at->second + sale, 0.01);
    }
    return series;
}

}  // namespace brelvo
