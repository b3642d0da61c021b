/*
 * Reads and writes a site's campaigns as DynamoDB items, one item per campaign tag under the
 * site's partition. Creating and updating both rely on condition expressions, so the table itself
 * decides whether a tag is free or a campaign has changed since it was read. Refusals that callers
 * can act on become exceptions of their own; other failures pass through unchanged.
 */
#include "features/online/data/campaigns_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"

#include <QHash>
#include <QJsonArray>

namespace brelvo {

namespace {

QString campaignsPk(const QString& siteId) { return QStringLiteral("SITE#") + siteId; }
// Site "s1" and tag "A" give the keys "SITE#s1" and "CAMPAIGN#A". The prefix must match the one
// fetchAll asks for, or created campaigns would not be listed.
QString campaignSk(const QString& tag) { return QStringLiteral("CAMPAIGN#") + tag; }

}  // namespace

QCoro::Task<QList<Campaign>> CampaignsRepository::fetchAll(QString siteId)
{
    const QList<QJsonObject> items = co_await m_table.fetchList(campaignsPk(siteId), QStringLiteral("CAMPAIGN#"));
    const QDateTime now = m_clock.now();
    QList<Campaign> campaigns;
    // Items that fromDdb cannot turn into a campaign are left out, and the rest still load.
    for (const QJsonObject& item : items)
        if (std::optional<Campaign> campaign = Campaign::fromDdb(item, now))
            campaigns.append(std::move(*campaign));
    co_return campaigns;
}

QCoro::Task<void> CampaignsRepository::create(QString siteId, Campaign campaign)
{
    QJsonObject item{{"pk", QJsonObject{{"S", campaignsPk(siteId)}}}, {"sk", QJsonObject{{"S", campaignSk(campaign.tag)}}}};
    for (const auto& [key, value] : campaign.toDdb())
        item.insert(key, value);
    // Inserted after the campaign's own attributes, so this time wins if they hold the same key.
    item.insert("crAt", QJsonObject{{"S", m_clock.nowUtc().toUTC().toString(Qt::ISODateWithMs)}});
    // The condition is tested against the item with the same pk and sk, so an existing tag is
    // refused instead of overwritten, while another site may use that tag.
    const QJsonObject request{{"TableName", m_table.tableName()},
                              {"Item", item},
                              {"ConditionExpression", QStringLiteral("attribute_not_exists(sk)")}};
    bool taken = false;
    try {
        co_await m_table.sendOnce(QStringLiteral("PutItem"), request);
    } catch (const DynamoException& refused) {
        if (!refused.isConditionalCheckFailed())
            throw;
        taken = true;
    }
    if (taken)
        throw CampaignTagTakenException();
}

// Sends just the difference between the campaign as read and as changed. The item's key comes from
// the changed campaign's tag, so the tag must be the same in both.
QCoro::Task<std::optional<QString>> CampaignsRepository::update(QString siteId, Campaign read, Campaign changed)
{
    QHash<QString, QJsonObject> before;
    for (const auto& [key, value] : read.toDdb())
        before.insert(key, value);
    const QString updatedAt = m_clock.nowUtc().toUTC().toString(Qt::ISODateWithMs);
    QJsonObject names{{"#updAt", "updAt"}};
    QJsonObject values{{":updAt", QJsonObject{{"S", updatedAt}}}};
    QStringList sets;
    for (const auto& [key, value] : changed.toDdb()) {
        // take also removes the key, so what is left in before after the loop are the attributes
        // the changed campaign no longer has; those go into REMOVE.
        if (before.take(key) == value)
            continue;
        names.insert(QLatin1Char('#') + key, key);
        values.insert(QLatin1Char(':') + key, value);
        sets.append(QLatin1Char('#') + key + QStringLiteral(" = :") + key);
    }
    QStringList removes;
    for (auto gone = before.cbegin(); gone != before.cend(); ++gone) {
        names.insert(QLatin1Char('#') + gone.key(), gone.key());
        removes.append(QLatin1Char('#') + gone.key());
    }
    // Nothing differs, so no request is sent and the earlier stamp stays valid.
    if (sets.isEmpty() && removes.isEmpty())
        co_return read.updatedAt;
    // True whether the offer was set or removed, since both loops add its name. Other changes need
    // just an existing item, so they overwrite whatever another device wrote to the same
    // attributes.
    const bool offerChanged = names.contains(QStringLiteral("#offer"));
    QString condition = QStringLiteral("attribute_exists(sk)");
    if (offerChanged && read.updatedAt) {
        condition += QStringLiteral(" AND #updAt = :read");
        // Added in this branch alone, because DynamoDB rejects a request that defines a value no
        // expression uses.
        values.insert(":read", QJsonObject{{"S", *read.updatedAt}});
    } else if (offerChanged) {
        // The campaign had no stamp when read, so one present now means it was updated in between.
        condition += QStringLiteral(" AND attribute_not_exists(#updAt)");
    }
    sets.append(QStringLiteral("#updAt = :updAt"));
    QString expression = QStringLiteral("SET ") + sets.join(QStringLiteral(", "));
    if (!removes.isEmpty())
        expression += QStringLiteral(" REMOVE ") + removes.join(QStringLiteral(", "));
    const QJsonObject key{{"pk", QJsonObject{{"S", campaignsPk(siteId)}}},
                          {"sk", QJsonObject{{"S", campaignSk(changed.tag)}}}};
    const QJsonObject request{{"TableName", m_table.tableName()},  {"Key", key},
                              {"UpdateExpression", expression},    {"ConditionExpression", condition},
                              {"ExpressionAttributeNames", names}, {"ExpressionAttributeValues", values}};
    // Kept for later because co_await is not allowed inside a catch handler, and the lookup below
    // has to wait for the table.
    std::exception_ptr refused;
    try {
        co_await m_table.sendOnce(QStringLiteral("UpdateItem"), request);
    } catch (const DynamoException& failure) {
        if (!offerChanged || !failure.isConditionalCheckFailed())
            throw;
        refused = std::current_exception();
    }
    // The stamp just written goes back to the caller, whose next offer change must carry it as
    // updatedAt to pass the condition.
    if (!refused)
        co_return updatedAt;
    // Gone is the table's own refusal; still there means another device changed it first.
    if (!co_await m_table.fetchItem(campaignsPk(siteId), campaignSk(changed.tag), true))
        std::rethrow_exception(refused);
    throw CampaignChangedElsewhereException();
}

const Provider<CampaignsRepository> campaignsRepositoryProvider{[](Ref& ref) {
    return std::make_unique<CampaignsRepository>(ref.watch(dynamoServiceProvider), ref.read(clockProvider));
}};

}  // namespace brelvo
