#pragma once

// Reads the storefront's visit items and the order items of a period, and the providers that
// fold them into the activity of the last days or of one campaign.

#include "base/clock.h"
#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "features/online/model/online_activity.h"
#include "utils/dynamo_service.h"

#include <QHashFunctions>

#include <QCoro/QCoroTask>

namespace brelvo {

class OnlineActivityRepository {
public:
    OnlineActivityRepository(DynamoService table, const QTimeZone& zone) : m_table(std::move(table)), m_zone(zone) {}

    QCoro::Task<QList<VisitRecord>> fetchVisits(QString siteId, QDateTime from, QDateTime to);
    // Web orders, and till sales that carry a campaign tag. Whole UTC hours are read; the days
    // of the summary drop what lies outside the period.
    QCoro::Task<QList<OnlineOrderRecord>> fetchOnlineOrders(QString siteId, QDateTime from, QDateTime to);
    // Due above 0 and nothing left owing; the "total" map in plain form.
    static bool paidInFull(const QJsonObject& total);

private:
    DynamoService m_table;
    QTimeZone m_zone;
};

extern const Provider<OnlineActivityRepository> onlineActivityRepositoryProvider;

// The last `days` days, today included.
extern const FutureProviderFamily<OnlineActivity, int> onlineActivityProvider;

struct CampaignActivityKey {
    QDateTime from{};
    std::optional<QString> tag{};   // none: every source
    bool operator==(const CampaignActivityKey&) const = default;
};

inline size_t qHash(const CampaignActivityKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.from.toMSecsSinceEpoch(), key.tag.value_or(QString()), key.tag.has_value());
}

// One campaign from its start, but never more than a year back.
extern const FutureProviderFamily<OnlineActivity, CampaignActivityKey> campaignActivityProvider;

}  // namespace brelvo
