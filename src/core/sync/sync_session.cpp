/*
 * Collects user, account and site name from separate container reads, each in its own try block,
 * so one that throws does not keep the others from being read.
 */
#include "sync_session.h"

#include "core/session/current_session.h"
#include "core/session/current_site.h"

namespace brelvo {

SyncSession readSyncSession(ProviderContainer& container)
{
    SyncSession session;
    try {
        session.userId = container.read(currentUserIdProvider);
    } catch (...) {
    }
    std::optional<Site> site;
    try {
        if (const auto* loaded = container.read(currentSiteProvider).valueOrNull())
            site = *loaded;
    } catch (...) {
    }
    try {
        session.accountId = container.read(currentSiteAccountIdProvider);
    } catch (...) {
    }
    if (site) {
        // The site's account only fills a gap, and an empty one counts as none.
        if (!session.accountId && !site->accountId.isEmpty())
            session.accountId = site->accountId;
        session.siteName = site->name;
    }
    return session;
}

}  // namespace brelvo
