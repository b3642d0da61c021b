#pragma once

// The site's campaign items: read all, create once per tag, rewrite the shop's own attributes.

#include "base/clock.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/online/model/campaign.h"
#include "utils/dynamo_service.h"

#include <QList>

#include <QCoro/QCoroTask>

namespace brelvo {

class CampaignTagTakenException : public AppException {
public:
    CampaignTagTakenException() : AppException(QStringLiteral("Another campaign already uses that tag.")) {}
};

class CampaignsRepository {
public:
    CampaignsRepository(DynamoService table, Clock& clock) : m_table(std::move(table)), m_clock(clock) {}

    // By tag; items whose key holds no tag are left out.
    QCoro::Task<QList<Campaign>> fetchAll(QString siteId);
    // CampaignTagTakenException when a campaign has the tag already.
    QCoro::Task<void> create(QString siteId, Campaign campaign);
    // Rewrites every attribute the shop sets, removing those the campaign no longer carries;
    // the use counter stays as the redemptions left it. The table's condition failure when
    // the campaign is gone.
    QCoro::Task<void> update(QString siteId, Campaign campaign);

private:
    DynamoService m_table;
    Clock& m_clock;
};

extern const Provider<CampaignsRepository> campaignsRepositoryProvider;

}  // namespace brelvo
