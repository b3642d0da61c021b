#pragma once

// The raw material of the day report: the current site's orders of one local day with their
// sale lines, and the day's payments on the register this device sells on. Read afresh from the
// cloud table on every call; nothing is kept or written.

#include "base/di/provider.h"
#include "core/session/current_session.h"
#include "features/settings/model/category.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace brelvo {

struct DayReportData {
    QList<QJsonObject> items;      // sale lines, in order and line order
    QList<QJsonObject> orders;     // "sk", "date", "items", "total" and "stat", as sales (`salesOf`)
    QList<QJsonObject> payments;   // whole payment items as read
};

class DayReportsController {
public:
    explicit DayReportsController(ProviderContainer& container) : m_container(container) {}

    // The calendar day of `day` in the clock's zone. Both reads follow every result page; when
    // either fails the fetch fails with its error.
    QCoro::Task<DayReportData> fetchData(QDate day);

    // Sort-key suffixes cut to the minute, the upper one followed by "~", over every instant a
    // till in any zone may stamp with the day (`wallClockDaySpan`).
    static QPair<QString, QString> dayRange(QDate day, const QTimeZone& zone);
    // The items whose "date" shows the day on its own wall clock, whatever its offset.
    static QList<QJsonObject> stampedOn(const QList<QJsonObject>& items, QDate day, const QTimeZone& zone);
    // The orders as sales: a cancelled or rejected one is left out, and so is one that sold only
    // account credit or gift vouchers (a repayment, a voucher sold); from the rest those lines
    // and their value are taken out of "items" and "total" "sale", as money held for the
    // customer is no sale.
    static QList<QJsonObject> salesOf(const QList<QJsonObject>& orders);
    // One line per item of each order, with its category's name and colour from `categories`.
    static QList<QJsonObject> saleLines(const QList<QJsonObject>& orders, const QList<Category>& categories);
    // The orders' "total" "sale" summed per wall-clock hour of their "date", to the cent after
    // every addition; hours in the order they first occur. Orders with an unreadable date are left out.
    static QList<QPair<int, double>> orderChartSeries(const QList<QJsonObject>& orders, const QTimeZone& zone);
    // The same from each order's hour (none for an unreadable date) and sale, in the orders' order.
    static QList<QPair<int, double>> orderChartSeries(const QList<std::pair<std::optional<int>, double>>& hourlySales);

private:
    QCoro::Task<QList<QJsonObject>> fetchOrderItemsForDay(QString siteId, QPair<QString, QString> range);
    QCoro::Task<QList<QJsonObject>> fetchPaymentsForDay(QString siteId, QString registerId, QPair<QString, QString> range);

    ProviderContainer& m_container;
};

// Kept for the life of the container; another site makes another controller.
inline const Provider<DayReportsController> dayReportsControllerProvider{[](Ref& ref) {
    ref.watch(currentSiteIdProvider);
    return std::make_unique<DayReportsController>(ref.container());
}};

// A stored amount as a real number: numbers as they are, other values read from their text,
// absent or unreadable as 0.
double dayReportMoney(const QJsonValue& value);
// The wall-clock hour written in an ISO-8601 text, its offset dropped; none when it is no time.
std::optional<int> dayReportHour(const QJsonValue& date, const QTimeZone& zone);

// `dayReportHour` for many stamps in one zone. A stamp written the way tills write them, on a day
// with no clock change within a day of it, has its hour read straight from its text; any other
// goes the whole way.
class DayReportHours {
public:
    explicit DayReportHours(QTimeZone zone) : m_zone(std::move(zone)) {}
    std::optional<int> of(const QJsonValue& date);

private:
    bool steadyAround(QDate day);

    QTimeZone m_zone;
    QHash<qint64, bool> m_steadyDays;  // by Julian day
};

}  // namespace brelvo
