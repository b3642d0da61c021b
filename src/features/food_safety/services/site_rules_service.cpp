/*
 * Passes reads straight to the remote repository and makes each save conditional on the version
 * the caller read. Rules read at version 4 are pushed as version 5 with 4 as the expected version,
 * and a failed condition becomes the service's own exception.
 */
#include "features/food_safety/services/site_rules_service.h"

#include "base/clock_provider.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "utils/dynamo_client.h"

namespace brelvo {

QCoro::Task<std::optional<SiteRules>> SiteRulesService::getSiteRules(QString siteId)
{
    co_return co_await m_remote.fetchSiteRules(siteId);
}

QCoro::Task<SiteRules> SiteRulesService::saveSiteRules(SiteRules rules)
{
    const int read = rules.version;
    const SiteRules stored = rules.copyWith(std::nullopt, read + 1, m_clock.now());
    bool refused = false;
    try {
        co_await m_remote.pushSiteRules(stored.siteId, stored, read);
    } catch (const DynamoException& failure) {
        if (!failure.isConditionalCheckFailed())
            throw;
        // Only the failed version condition is translated; other database errors pass through
        // unchanged.
        refused = true;
    }
    if (refused)
        throw SiteRulesChangedException();
    co_return stored;
}

std::unique_ptr<SiteRulesService> makeSiteRulesService(Ref& ref)
{
    return std::make_unique<SiteRulesService>(ref.read(formRemoteRepositoryProvider), ref.read(clockProvider));
}

}  // namespace brelvo
