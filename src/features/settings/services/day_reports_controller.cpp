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

QList<QJsonObject> dayReportPlainItems(const QList<QJsonObject>& items)
{
    QList<QJsonObject> plain;
    plain.reserve(items.size());
    for (const QJsonObject& item : items)
        plain.append(ddbToJson(item));
    return plain;
}

}  // namespace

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

std::optional<int> dayReportHour(const QJsonValue& date, const QTimeZone& zone)
{
    if (!date.isString())
        return std::nullopt;
    const std::optional<QDateTime> time = DateTimeTz::tryParseToSame(date.toString(), zone);
    if (!time || !time->isValid())
        return std::nullopt;
    return time->time().hour();
}

QPair<QString, QString> DayReportsController::dayRange(QDate day, const QTimeZone& zone)
{
    const WallClockDaySpan span = wallClockDaySpan(day, zone);
    return DynamoService::getRangeAsIdStrings(span.from, span.to, 12);
}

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
    data.orders = salesOf(stampedOn(data.orders, day, zone));
    data.payments = stampedOn(data.payments, day, zone);
    data.items = saleLines(data.orders, site->categories);
    co_return data;
}

QCoro::Task<QList<QJsonObject>> DayReportsController::fetchOrderItemsForDay(QString siteId, QPair<QString, QString> range)
{
    DynamoService& table = m_container.read(dynamoServiceProvider);
    const QString prefix = QStringLiteral("ORDER#");
    FetchListOptions options{.between = QPair<QString, QString>{prefix + range.first, prefix + range.second},
                             .fields = QStringLiteral("sk,date,items,total,stat")};
    co_return dayReportPlainItems(co_await table.fetchList(QStringLiteral("SITE#") + siteId, prefix, options));
}

QCoro::Task<QList<QJsonObject>> DayReportsController::fetchPaymentsForDay(QString siteId, QString registerId,
                                                                          QPair<QString, QString> range)
{
    DynamoService& table = m_container.read(dynamoServiceProvider);
    const QString prefix = QStringLiteral("PAYMENT#") + registerId + QLatin1Char('#');
    FetchListOptions options{.between = QPair<QString, QString>{prefix + range.first, prefix + range.second}};
    co_return dayReportPlainItems(co_await table.fetchList(QStringLiteral("SITE#") + siteId, prefix, options));
}

QList<QJsonObject> DayReportsController::salesOf(const QList<QJsonObject>& orders)
{
    QList<QJsonObject> sales;
    for (QJsonObject order : orders) {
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
        if (goods.size() == lines.size()) {
            sales.append(order);
            continue;
        }
        if (goods.isEmpty())
            continue;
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
    QHash<QString, const Category*> byId;
    for (const Category& category : categories)
        if (!byId.contains(category.id))
            byId.insert(category.id, &category);   // the first of a repeated id
    QList<QJsonObject> lines;
    for (const QJsonObject& order : orders) {
        const QJsonValue orderTotal = order.value(QLatin1String("total")).toObject().value(QLatin1String("sale"));
        for (const QJsonValue& entry : order.value(QLatin1String("items")).toArray()) {
            const QJsonObject item = entry.toObject();
            const QJsonValue catId = item.value(QLatin1String("catId"));
            const Category* category = catId.isString() ? byId.value(catId.toString()) : nullptr;
            QJsonArray options;
            for (const QJsonValue& option : item.value(QLatin1String("options")).toArray())
                options.append(option.toObject().value(QLatin1String("name")));
            QJsonObject line{{QStringLiteral("sk"), order.value(QLatin1String("sk"))},
                             {QStringLiteral("date"), order.value(QLatin1String("date"))},
                             {QStringLiteral("orderTotal"), orderTotal},
                             {QStringLiteral("name"), item.value(QLatin1String("name"))},
                             {QStringLiteral("cat"), category ? QJsonValue(category->name) : QJsonValue()},
                             {QStringLiteral("catId"), catId},
                             {QStringLiteral("catClr"),
                              category && category->color ? QJsonValue(*category->color) : QJsonValue()},
                             {QStringLiteral("prdId"), item.value(QLatin1String("prdId"))},
                             {QStringLiteral("base"), item.value(QLatin1String("base"))},
                             {QStringLiteral("price"), item.value(QLatin1String("price"))},
                             {QStringLiteral("opts"), options}};
            if (item.contains(QLatin1String("qty")))
                line.insert(QStringLiteral("qty"), item.value(QLatin1String("qty")));
            lines.append(line);
        }
    }
    return lines;
}

QList<QPair<int, double>> DayReportsController::orderChartSeries(const QList<QJsonObject>& orders, const QTimeZone& zone)
{
    QList<std::pair<std::optional<int>, double>> hourlySales;
    hourlySales.reserve(orders.size());
    for (const QJsonObject& order : orders)
        hourlySales.append({dayReportHour(order.value("date"), zone), dayReportMoney(order.value("total").toObject().value("sale"))});
    return orderChartSeries(hourlySales);
}

QList<QPair<int, double>> DayReportsController::orderChartSeries(const QList<std::pair<std::optional<int>, double>>& hourlySales)
{
    QList<QPair<int, double>> series;
    for (const auto& [hour, sale] : hourlySales) {
        if (!hour)
            continue;
        auto at = std::find_if(series.begin(), series.end(), [&](const auto& entry) { return entry.first == *hour; });
        if (at == series.end())
            series.append({*hour, roundToPrecision(sale, 0.01)});
        else
            at->second = roundToPrecision(at->second + sale, 0.01);
    }
    return series;
}

}  // namespace brelvo
