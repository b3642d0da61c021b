/*
 * Streams the current site's record from the cached copy and from repeated fetches, and derives
 * the account id and the account's site lists from it. The stream run restarts when the site id or
 * the inactive state changes, or on a refresh request. Each run checks its cancellation token
 * after every fetch, so a replaced run emits and stores nothing more. The future functions below
 * build on the stream's latest value, and the account lookup prefers the session's id over the
 * loaded record's.
 */
#include "core/session/current_site.h"

#include "core/session/app_inactive_service.h"
#include "base/clock_provider.h"
#include "core/session/current_account.h"
#include "core/session/current_session.h"
#include "core/session/site_session.h"
#include "core/storage/device_preferences.h"
#include "base/di/settled.h"
#include "core/sync/refresh_requests.h"
#include "exceptions/app_exception.h"
#include "features/settings/data/site_remote_repository.h"
#include "utils/debug_logger_service.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include <QJsonObject>

#include <memory>

namespace brelvo {

namespace {

const QString kSiteRefreshTag = QStringLiteral("SiteRefresh");

// Strictly less, so an equal version still replaces the held copy: with version 5 held, a fetched
// 4 is dropped, while 5 or 6 is taken.
bool isOlder(const Site& fetched, const Site& held) { return fetched.ver < held.ver; }

QString failureText(const std::exception_ptr& failure) { return ErrorLogger::errorText(failure); }

// One fetch with its failure kept for the caller to log: a failed fetch never ends a run.
struct SiteFetch {
    std::optional<Site> site;
    std::exception_ptr failure;
};

// The ids are taken by value so that the coroutine frame owns them across the suspension. The
// repository is only referenced and must outlive the fetch. An empty site with no failure means
// that the site was not found.
QCoro::Task<SiteFetch> fetchSiteOnce(const SiteRemoteRepository& sites, QString accountId, QString siteId)
{
    SiteFetch result;
    try {
        result.site = co_await sites.fetchSite(accountId, siteId);
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}

}  // namespace

CurrentSiteCache::CurrentSiteCache(DevicePreferences& preferences, const SiteRemoteRepository& sites)
    : m_preferences(preferences), m_sites(sites)
{
}

std::optional<Site> CurrentSiteCache::read(const QString& siteId) const
{
    // One key serves whichever site was written last, so the id inside the document decides
    // whether the copy applies. A copy of site A read for site B gives none, as does text that
    // fails to decode.
    try {
        const std::optional<QString> text = m_preferences.getString(key);
        if (!text)
            return std::nullopt;
        Site site = m_sites.decodeSiteDoc(*text);
        if (site.id != siteId)
            return std::nullopt;
        return site;
    } catch (...) {
        return std::nullopt;
    }
}

void CurrentSiteCache::write(const Site& site)
{
    try {
        m_preferences.setString(key, m_sites.encodeSiteDoc(site));
    } catch (...) {
    }
}

void CurrentSiteCache::clear() { m_preferences.remove(key); }

CurrentSiteCache makeCurrentSiteCache(Ref& ref)
{
    return CurrentSiteCache(ref.read(devicePreferencesProvider), ref.read(siteRemoteRepositoryProvider));
}

QCoro::Task<void> currentSiteStream(Ref& ref, StreamSink<std::optional<Site>> sink)
{
    // Both values are watched before any early return, so a run that ends without a site is still
    // started again when one is chosen.
    const bool inactive = ref.watch(appIsInactiveProvider);
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    DebugLoggerService& log = ref.read(debugLoggerProvider);
    if (!siteId) {
        log.log(kSiteRefreshTag, QStringLiteral("No site selected"));
        sink.add(std::nullopt);
        co_return;
    }
    Ref* run = &ref;
    ref.listen(refreshRequestProvider, [run](int) {
        if (run->isCurrent())
            run->invalidateSelf();
    });
    // Read rather than watched: a change of the account id alone does not restart this run, which
    // keeps the account it started with.
    const std::optional<QString> accountId = ref.read(currentSiteAccountIdProvider);
    CurrentSiteCache& cache = ref.read(currentSiteCacheProvider);
    const SiteRemoteRepository& sites = ref.read(siteRemoteRepositoryProvider);
    Clock& clock = ref.read(clockProvider);
    ProviderContainer& container = ref.container();
    const CancellationToken token = ref.cancellationToken();
    // Only the current run may touch the site id; a replaced one leaves everything as it is.
    const auto clearSiteId = [&container, &token] {
        if (!token.isCancelled())
            container.read(siteSessionProvider).leaveSite();
    };

    if (inactive) {
        if (!accountId) {
            log.log(kSiteRefreshTag, QStringLiteral("No accountId set while inactive - clearing site"));
            sink.add(std::nullopt);
            clearSiteId();
            co_return;
        }
        // While inactive there is a single fetch and no loop. The cached copy goes out first, and
        // a failed fetch or a site not found leaves it standing. None is emitted only when the
        // fetch succeeded without a site and nothing was cached; a failure without a cached copy
        // emits nothing, so listeners get no value from this run.
        const std::optional<Site> cached = cache.read(*siteId);
        if (cached)
            sink.add(*cached);
        QCoro::Task<SiteFetch> fetching = fetchSiteOnce(sites, *accountId, *siteId);
        auto [fetched, failure] = co_await std::move(fetching);
        if (token.isCancelled())
            co_return;
        if (failure) {
            log.log(kSiteRefreshTag, QStringLiteral("Inactive fetch failed"), QJsonObject{{"error", failureText(failure)}});
        } else if (fetched && (!cached || !isOlder(*fetched, *cached))) {
            cache.write(*fetched);
            sink.add(*fetched);
        } else if (!fetched && !cached) {
            sink.add(std::nullopt);
        }
        co_return;
    }

    log.log(kSiteRefreshTag, QStringLiteral("App active - starting periodic refresh"), QJsonObject{{"siteId", *siteId}});
    if (!accountId) {
        log.log(kSiteRefreshTag, QStringLiteral("No accountId set - site selection must set currentSiteAccountIdProvider"));
        sink.add(std::nullopt);
        clearSiteId();
        co_return;
    }
    std::optional<Site> held = cache.read(*siteId);
    if (held) {
        sink.add(*held);
        log.log(kSiteRefreshTag, QStringLiteral("Serving cached site"), QJsonObject{{"siteName", held->name}});
    }
    // Separates a site that was never found in this run from one that disappears later. Only the
    // first case clears the cache and leaves the site; failed fetches do not count as a success,
    // so a failure followed by not found still clears.
    bool fetchedOnce = false;
    while (!token.isCancelled()) {
        QCoro::Task<SiteFetch> fetching = fetchSiteOnce(sites, *accountId, *siteId);
        auto [fetched, failure] = co_await std::move(fetching);
        if (token.isCancelled())
            co_return;
        // A failure keeps the held copy and falls through to the pause: 300 s before the next try
        // with a copy, 10 s without.
        if (failure) {
            log.log(kSiteRefreshTag, fetchedOnce ? QStringLiteral("Periodic refresh failed") : QStringLiteral("Initial fetch failed"),
                    QJsonObject{{"error", failureText(failure)}});
        } else if (fetched) {
            fetchedOnce = true;
            // The cache, the listeners and the log take the record before it is moved into the
            // held copy, because the move leaves the fetched one unspecified. Later fetches are
            // then compared with this newer version.
            if (!held || !isOlder(*fetched, *held)) {
                cache.write(*fetched);
                sink.add(*fetched);
                log.log(kSiteRefreshTag, QStringLiteral("Refreshed"), QJsonObject{{"siteName", fetched->name}});
                held = std::move(fetched);
            } else {
                log.log(kSiteRefreshTag, QStringLiteral("Ignored an older copy"),
                        QJsonObject{{"fetched", fetched->ver}, {"held", held->ver}});
            }
        } else if (!fetchedOnce) {
            log.log(kSiteRefreshTag, QStringLiteral("Site not found"));
            try {
                cache.clear();
            } catch (...) {
                // The cached copy is for this site only and is never served for another.
            }
            // None is emitted before the site is left, since leaving changes the watched site id
            // and so replaces this run.
            sink.add(std::nullopt);
            clearSiteId();
            co_return;
        } else {
            // Once a fetch has succeeded, a site that cannot be found changes nothing.
        }
        // A replaced or disposed run stops waiting at once: a plain sleep would hold its frame
        // until the pause ran out, or for ever once the clock had gone.
        co_await clock.sleep(held ? kSiteRefreshWhileHeld : kSiteRefreshWhileMissing, token);
    }
}

QCoro::Task<std::optional<Site>> currentSite(Ref& ref)
{
    const std::optional<Site>* site = settled(ref.watch(currentSiteStreamProvider));
    if (site)
        co_return *site;
    co_await untilReplaced(ref);
    co_return std::nullopt;
}

std::optional<QString> watchCurrentAccountId(Ref& ref)
{
    std::optional<QString> accountId = ref.watch(currentSiteAccountIdProvider);
    // The record is watched only while the session has no account id, so with one set, site
    // refreshes do not rebuild the caller.
    if (!accountId) {
        const AsyncValue<std::optional<Site>>& site = ref.watch(currentSiteProvider);
        // Two levels are tested: the pointer is null without a value, and the optional is empty
        // when the value is no site.
        if (const std::optional<Site>* loaded = site.valueOrNull(); loaded && *loaded)
            accountId = (*loaded)->accountId;
    }
    return accountId;
}

std::optional<QString> readCurrentAccountId(ProviderContainer& container)
{
    std::optional<QString> accountId = container.read(currentSiteAccountIdProvider);
    if (!accountId) {
        const AsyncValue<std::optional<Site>>& site = container.read(currentSiteProvider);
        if (const std::optional<Site>* loaded = site.valueOrNull(); loaded && *loaded)
            accountId = (*loaded)->accountId;
    }
    return accountId;
}

QCoro::Task<QList<Site>> accountSites(Ref& ref)
{
    const std::optional<QString> accountId = watchCurrentAccountId(ref);
    // An empty account id is treated like none, and no fetch is made.
    if (!accountId || accountId->isEmpty())
        co_return QList<Site>{};
    const SiteRemoteRepository& sites = ref.read(siteRemoteRepositoryProvider);
    co_return co_await sites.fetchSitesForAccount(*accountId);
}

QCoro::Task<QList<Site>> siblingSites(Ref& ref)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    const QList<Site>* all = settled(ref.watch(accountSitesProvider));
    if (!all) {
        co_await untilReplaced(ref);
        co_return QList<Site>{};
    }
    QList<Site> others;
    // Without a chosen site nothing is left out, so the whole account list is returned.
    for (const Site& site : *all)
        if (!siteId || site.id != *siteId)
            others.append(site);
    co_return others;
}

QCoro::Task<bool> accountHasMultipleSites(Ref& ref)
{
    const QList<Site>* all = settled(ref.watch(accountSitesProvider));
    if (!all) {
        co_await untilReplaced(ref);
        co_return false;
    }
    // The current site counts too: one site gives false, two give true.
    co_return all->size() > 1;
}

}  // namespace brelvo
