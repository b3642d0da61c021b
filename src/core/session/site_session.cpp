/*
 * Opens and leaves a site by setting the container's account and site notifiers; leaving sets only
 * the site id to none here.
 */
#include "core/session/site_session.h"

#include "core/session/current_session.h"

namespace brelvo {

void SiteSession::openSite(const QString& accountId, const QString& siteId)
{
    m_container.read(currentSiteAccountIdProvider.notifier()).set(accountId);
    m_container.read(currentSiteIdProvider.notifier()).set(siteId);
}

void SiteSession::leaveSite()
{
    m_container.read(currentSiteIdProvider.notifier()).set(std::nullopt);
}

}  // namespace brelvo
