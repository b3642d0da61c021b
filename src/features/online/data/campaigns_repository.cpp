#include "features/online/data/campaigns_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"

#include <QJsonArray>

namespace brelvo {

namespace {

QString campaignsPk(const QString& siteId) { return QStringLiteral("SITE#") + siteId; }
QString campaignSk(const QString& tag) { return QStringLiteral("CAMPAIGN#") + tag; }

}  // namespace

QCoro::Task<QList<Campaign>> CampaignsRepository::fetchAll(QString siteId)
{
    const QList<QJsonObject> items = co_await m_table.fetchList(campaignsPk(siteId), QStringLiteral("CAMPAIGN#"));
    const QDateTime now = m_clock.now();
    QList<Campaign> campaigns;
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
    item.insert("crAt", QJsonObject{{"S", m_clock.nowUtc().toUTC().toString(Qt::ISODateWithMs)}});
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

QCoro::Task<void> CampaignsRepository::update(QString siteId, Campaign campaign)
{
    const QList<QPair<QString, QJsonObject>> attrs = campaign.toDdb();
    QJsonObject names{{"#updAt", "updAt"}};
    QJsonObject values{{":updAt", QJsonObject{{"S", m_clock.nowUtc().toUTC().toString(Qt::ISODateWithMs)}}}};
    QStringList sets;
    QStringList present;
    for (const auto& [key, value] : attrs) {
        names.insert(QLatin1Char('#') + key, key);
        values.insert(QLatin1Char(':') + key, value);
        sets.append(QLatin1Char('#') + key + QStringLiteral(" = :") + key);
        present.append(key);
    }
    QStringList removes;
    for (const QString& key : {QStringLiteral("cost"), QStringLiteral("arch"), QStringLiteral("code"),
                              QStringLiteral("link"), QStringLiteral("offer")}) {
        if (present.contains(key))
            continue;
        names.insert(QLatin1Char('#') + key, key);
        removes.append(QLatin1Char('#') + key);
    }
    QString expression = QStringLiteral("SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(", #updAt = :updAt");
    if (!removes.isEmpty())
        expression += QStringLiteral(" REMOVE ") + removes.join(QStringLiteral(", "));
    const QJsonObject request{
        {"TableName", m_table.tableName()},
        {"Key", QJsonObject{{"pk", QJsonObject{{"S", campaignsPk(siteId)}}}, {"sk", QJsonObject{{"S", campaignSk(campaign.tag)}}}}},
        {"UpdateExpression", expression},
        {"ConditionExpression", QStringLiteral("attribute_exists(sk)")},
        {"ExpressionAttributeNames", names},
        {"ExpressionAttributeValues", values}};
    co_await m_table.sendOnce(QStringLiteral("UpdateItem"), request);
}

const Provider<CampaignsRepository> campaignsRepositoryProvider{[](Ref& ref) {
    return std::make_unique<CampaignsRepository>(ref.watch(dynamoServiceProvider), ref.read(clockProvider));
}};

}  // namespace brelvo
