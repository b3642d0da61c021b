/*
 * Reads one local day of the open site's orders and hands them on as plain JSON objects. The
 * provider runs debugOrdersOf for a day, which ties the value to the current site and leaves the
 * reading to fetchDebugOrders; jsonPretty then turns a single item into text.
 */
#include "features/settings/services/debug_orders.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "exceptions/app_exception.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <QJsonDocument>

namespace brelvo {

QCoro::Task<QList<QJsonObject>> fetchDebugOrders(ProviderContainer& container, QDate day)
{
    const std::optional<Site> site = co_await settledValue(container, currentSiteProvider);
    if (!site)
        throw AppException(QStringLiteral("No shop is open."));
    // The key range alone picks the orders; unlike in the day report, no check of their "date"
    // follows.
    const QPair<QString, QString> range = DynamoService::getDayAsRangeIdStrings(day, container.read(clockProvider).timeZone());
    const QString prefix = QStringLiteral("ORDER#");
    // Every page: a busy day would otherwise show part of its orders as the whole.
    const FetchListOptions options{.between = QPair<QString, QString>{prefix + range.first, prefix + range.second}};
    QCoro::Task<QList<QJsonObject>> reading =
        container.read(dynamoServiceProvider).fetchList(QStringLiteral("SITE#") + site->id, prefix, options);
    const QList<QJsonObject> items = co_await std::move(reading);
    QList<QJsonObject> plain;
    plain.reserve(items.size());
    for (const QJsonObject& item : items)
        plain.append(ddbToJson(item));
    co_return plain;
}

QString jsonPretty(const QJsonObject& item)
{
    // Indented output ends with a line break, which the trim takes off.
    return QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Indented)).trimmed();
}

namespace {

QCoro::Task<QList<QJsonObject>> debugOrdersOf(Ref& ref, const QDate& day)
{
    // fetchDebugOrders gets only the container, so this watch is what has the day read again when
    // the site changes.
    ref.watch(currentSiteIdProvider);
    co_return co_await fetchDebugOrders(ref.container(), day);
}

}  // namespace

const FutureProviderFamily<QList<QJsonObject>, QDate> debugOrdersProvider{AutoDispose, &debugOrdersOf};

}  // namespace brelvo
