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

// The offer was changed on another device since this screen read the campaign; nothing was written.
class CampaignChangedElsewhereException : public AppException {
public:
    CampaignChangedElsewhereException()
        : AppException(QStringLiteral("This campaign's offer was changed on another device. Check it and try again."))
    {
    }
};

class CampaignsRepository {
public:
    CampaignsRepository(DynamoService table, Clock& clock) : m_table(std::move(table)), m_clock(clock) {}

    // By tag; items whose key holds no tag are left out.
    QCoro::Task<QList<Campaign>> fetchAll(QString siteId);
    // CampaignTagTakenException when a campaign has the tag already.
    QCoro::Task<void> create(QString siteId, Campaign campaign);
    // Writes only the attributes `changed` holds otherwise than `read`, the copy the change was
    // made on (removing those it no longer carries), so another screen's edit of the others
    // stands; the use counter stays as the redemptions left it. The offer is one map: its change
    // lands only on the "updAt" `read` carries, else CampaignChangedElsewhereException. The
    // table's condition failure when the campaign is gone. Gives the new "updAt", or the one read
    // when nothing changed.
    QCoro::Task<std::optional<QString>> update(QString siteId, Campaign read, Campaign changed);

private:
    DynamoService m_table;
    Clock& m_clock;
};

extern const Provider<CampaignsRepository> campaignsRepositoryProvider;

}  // namespace brelvo
