/*
 * Reads and writes the profile item of one site, making each write depend on the item still being
 * the one that was read.
 */
#include "features/settings/data/pub_remote_repository.h"

#include "utils/dynamo_attributes.h"

namespace brelvo {

QJsonObject PubRemoteRepository::key() const
{
    if (!m_siteId)
        throw NoCurrentSiteForPubException();
    return {{"pk", "SITE#" + *m_siteId}, {"sk", "PUB"}};
}

QCoro::Task<std::optional<PubProfile>> PubRemoteRepository::fetchPub() const
{
    // Tested before key() is called, which would throw here; reading without a site is an ordinary
    // empty answer.
    if (!m_siteId)
        co_return std::nullopt;
    const QJsonObject input{{"TableName", m_tableName()}, {"Key", key()}, {"ConsistentRead", true}};
    const QJsonObject answer = co_await m_documents.send(QStringLiteral("GetItem"), input);
    const QJsonObject item = decimalMap(answer.value("Item").toObject());
    if (item.isEmpty())
        co_return std::nullopt;
    co_return PubProfile::fromMap(item);
}

QCoro::Task<void> PubRemoteRepository::putPubIfUnchanged(PubProfile profile, std::optional<PubProfile> read) const
{
    QJsonObject item = profile.toMap();
    const QJsonObject keys = key();
    // The keys go in last, so they replace any pk or sk the profile's own map might hold.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        item.insert(it.key(), it.value());
    QJsonObject input{{"TableName", m_tableName()}, {"Item", item}};
    // The condition is judged against the item under the same key, so a missing pk there means no
    // item at all. A read item without updAt must still lack it.
    if (!read) {
        input.insert("ConditionExpression", "attribute_not_exists(pk)");
    } else if (!read->updatedAt) {
        input.insert("ConditionExpression", "attribute_not_exists(#updAt)");
        input.insert("ExpressionAttributeNames", QJsonObject{{"#updAt", "updAt"}});
    } else {
        input.insert("ConditionExpression", "#updAt = :readUpdAt");
        input.insert("ExpressionAttributeNames", QJsonObject{{"#updAt", "updAt"}});
        input.insert("ExpressionAttributeValues", QJsonObject{{":readUpdAt", *read->updatedAt}});
    }
    co_await m_documents.put(input);
}

}  // namespace brelvo
