/*
 * Reads and writes the one DynamoDB item that holds a site's delivery options and settings. A save
 * passes the rules first, then becomes a single UpdateItem that sets or removes each optional
 * attribute and raises a version counter. When the caller hands back the copy it read, that
 * counter is also the condition of the write, so a save made on a stale copy ends in
 * DeliveryConfigException. The family provider at the end serves the read by site id.
 */
#include "features/online/data/delivery_config_repository.h"

#include "core/clients/cloud_table.h"
#include "utils/double_extensions.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace brelvo {

namespace {

const QString kDeliveryTz = QStringLiteral("Pacific/Auckland");

}  // namespace

QCoro::Task<DeliveryConfig> DeliveryConfigRepository::fetch(QString siteId)
{
    co_return DeliveryConfig::fromDdb(co_await m_table.fetchItem(QStringLiteral("SITE#") + siteId, QStringLiteral("DELIVERY"), true));
}

std::optional<QString> DeliveryConfigRepository::problemOf(const QList<DeliveryOptionConfig>& options,
                                                           const DeliverySettings& settings)
{
    // Ids met so far: with options a, b, a the third one fails. An option's own problem is
    // reported before its id is compared.
    QSet<QString> ids;
    for (const DeliveryOptionConfig& option : options) {
        if (std::optional<QString> problem = option.problem())
            return problem;
        if (ids.contains(option.id))
            return QStringLiteral("Two options share an id");
        ids.insert(option.id);
    }
    if (settings.horizonDays < 1)
        return QStringLiteral("Offer delivery dates at least a day ahead");
    // 0 passes, so the cutoff may fall on the day of the run itself.
    if (settings.cutoffDaysBefore < 0)
        return QStringLiteral("A cutoff cannot be after the run");
    // Compiled once, on the first call. hasMatch also accepts a match inside a longer text, so the
    // pattern itself has to pin both ends.
    static const QRegularExpression time(QString::fromLatin1(kCutoffTimeRe));
    if (!time.match(settings.cutoffTime).hasMatch())
        return QStringLiteral("Enter a cutoff time as HH:MM, e.g. 18:00");
    // No threshold passes; 0, negative numbers, NaN and infinity fail. A DynamoDB number has no
    // form for the last two.
    if (settings.freeOver && !(std::isfinite(*settings.freeOver) && *settings.freeOver > 0))
        return QStringLiteral("A free-delivery threshold must be more than zero. Leave it blank for none.");
    return std::nullopt;
}

QCoro::Task<void> DeliveryConfigRepository::save(QString siteId, QList<DeliveryOptionConfig> options,
                                                 DeliverySettings settings, std::optional<DeliveryConfig> read)
{
    if (const std::optional<QString> problem = problemOf(options, settings))
        throw DeliveryConfigException(*problem);
    // Replaces the stored list whole and in this order, so an option left out of `options` is gone
    // after the save.
    QJsonArray maps;
    for (const DeliveryOptionConfig& option : options)
        maps.append(QJsonObject{{"M", option.toDdb()}});
    const QString note = settings.note.value_or(QString()).trimmed();
    QStringList sets{QStringLiteral("options = :o"), QStringLiteral("tz = :tz"), QStringLiteral("horizonDays = :h"),
                     QStringLiteral("cutoff = :c")};
    QStringList removes;
    QJsonObject values{
        {":o", QJsonObject{{"L", maps}}},
        {":tz", QJsonObject{{"S", kDeliveryTz}}},
        {":h", QJsonObject{{"N", QString::number(settings.horizonDays)}}},
        {":c", QJsonObject{{"M", QJsonObject{{"daysBefore", QJsonObject{{"N", QString::number(settings.cutoffDaysBefore)}}},
                                             {"time", QJsonObject{{"S", settings.cutoffTime}}}}}}},
    };
    // DynamoDB refuses a request that declares a placeholder no expression uses, so :free and
    // :note enter `values` only together with their SET clause. The names #free and #note are used
    // either way, by SET or by REMOVE.
    if (settings.freeOver) {
        sets.append(QStringLiteral("#free = :free"));
        values.insert(":free", QJsonObject{{"N", plainDecimal(*settings.freeOver)}});
    } else {
        removes.append(QStringLiteral("#free"));
    }
    if (!note.isEmpty()) {
        sets.append(QStringLiteral("#note = :note"));
        values.insert(":note", QJsonObject{{"S", note}});
    } else {
        removes.append(QStringLiteral("#note"));
    }
    // Raised by saves without `read` too, so that they also outdate the copies other screens hold.
    // An item with no counter gets 0 + 1 = 1; one at 4 gets 5.
    sets.append(QStringLiteral("#ver = if_not_exists(#ver, :zero) + :one"));
    values.insert(":zero", QJsonObject{{"N", "0"}});
    values.insert(":one", QJsonObject{{"N", "1"}});
    QString expression = QStringLiteral("SET ") + sets.join(QStringLiteral(", "));
    if (!removes.isEmpty())
        expression += QStringLiteral(" REMOVE ") + removes.join(QStringLiteral(", "));
    QJsonObject request{{"TableName", m_table.tableName()},
                        {"Key", QJsonObject{{"pk", QJsonObject{{"S", QStringLiteral("SITE#") + siteId}}},
                                            {"sk", QJsonObject{{"S", "DELIVERY"}}}}},
                        {"UpdateExpression", expression},
                        {"ExpressionAttributeNames",
                         QJsonObject{{"#free", "freeOver"}, {"#note", "note"}, {"#ver", "ver"}}},
                        {"ExpressionAttributeValues", values}};
    // A copy read at version 4 is written only while the item is still at 4, and leaves it at 5.
    if (read && read->version) {
        request.insert("ConditionExpression", QStringLiteral("#ver = :read"));
        // `request` took its own copy of `values` above, so the enlarged object has to be inserted
        // again.
        values.insert(":read", QJsonObject{{"N", QString::number(*read->version)}});
        request.insert("ExpressionAttributeValues", values);
    } else if (read) {
        // The copy had no version, so the write needs the item to have none still. This also holds
        // when there is no item yet, and UpdateItem then creates it.
        request.insert("ConditionExpression", QStringLiteral("attribute_not_exists(#ver)"));
    }
    try {
        co_await m_table.sendOnce(QStringLiteral("UpdateItem"), request);
    } catch (const DynamoException& failure) {
        // Only a failed condition on a given copy becomes the shop's message; every other table
        // failure reaches the caller unchanged.
        if (!read || !failure.isConditionalCheckFailed())
            throw;
        throw DeliveryConfigException(QStringLiteral("Delivery options changed on another device"));
    }
}

const Provider<DeliveryConfigRepository> deliveryConfigRepositoryProvider{
    AutoDispose, [](Ref& ref) { return std::make_unique<DeliveryConfigRepository>(ref.watch(dynamoServiceProvider)); }};

const FutureProviderFamily<DeliveryConfig, QString> siteDeliveryConfigProvider{
    AutoDispose, [](Ref& ref, const QString& siteId) -> QCoro::Task<DeliveryConfig> {
        DeliveryConfigRepository& repository = ref.watch(deliveryConfigRepositoryProvider);
        co_return co_await repository.fetch(siteId);
    }};

}  // namespace brelvo
