#include "features/settings/services/site_service.h"

#include "core/async/shared_result.h"
#include "core/async/start_detached.h"
#include "core/clock_provider.h"
#include "core/current_site.h"
#include "core/device_preferences.h"
#include "exceptions/provider_not_overridden_exception.h"
#include "features/settings/data/site_remote_repository.h"

#include <QSet>

#include <memory>

namespace brelvo {

namespace {

QString featureNames(const QList<SiteFeature>& features)
{
    QStringList names;
    for (SiteFeature feature : features)
        names.append(siteFeatureName(feature));
    return names.join(QStringLiteral(", "));
}

QString staleFeaturesText(const QList<SiteFeature>& added)
{
    if (added.isEmpty())
        return QStringLiteral("This site's features changed while this page was open. Reload and try again.");
    return QStringLiteral("This site's features changed while this page was open (%1 was switched on elsewhere). "
                          "Reload and try again.")
        .arg(featureNames(added));
}

QSet<SiteFeature> asSet(const QList<SiteFeature>& features) { return {features.begin(), features.end()}; }

}  // namespace

StaleSiteFeaturesException::StaleSiteFeaturesException(QList<SiteFeature> storedFeatures,
                                                       QList<SiteFeature> expectedFeatures)
    : AppException(staleFeaturesText(addedSince(storedFeatures, expectedFeatures))),
      m_storedFeatures(std::move(storedFeatures)),
      m_expectedFeatures(std::move(expectedFeatures))
{
}

QList<SiteFeature> StaleSiteFeaturesException::addedSince(const QList<SiteFeature>& stored,
                                                          const QList<SiteFeature>& expected)
{
    QList<SiteFeature> added;
    for (SiteFeature feature : stored)
        if (!expected.contains(feature))
            added.append(feature);
    return added;
}

std::optional<Site> SiteService::currentSite() const
{
    const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
    return site ? *site : std::nullopt;
}

void SiteService::refreshSite()
{
    m_container.invalidate(currentSiteStreamProvider);
    m_container.invalidate(currentSiteProvider);
}

QCoro::Task<std::optional<Site>> SiteService::fetchWithinLimit(QString accountId, QString siteId)
{
    auto result = std::make_shared<SharedResult<std::optional<Site>>>();
    const TimerHandle deadline =
        m_container.read(clockProvider).singleShot(kFetchLimit, [result] { result->setValue(std::nullopt); });
    const SiteRemoteRepository& sites = m_container.read(siteRemoteRepositoryProvider);
    // An abandoned fetch runs on, and its answer is dropped.
    startDetached([&sites, accountId, siteId, result]() -> QCoro::Task<void> {
        std::optional<Site> fetched;
        try {
            fetched = co_await sites.fetchSite(accountId, siteId);
        } catch (...) {
            // Never reported: the copy in memory is used instead.
        }
        result->setValue(std::move(fetched));
    });
    co_return co_await *result;
}

QCoro::Task<Site> SiteService::mutate(SiteChange change)
{
    const std::optional<Site> fallback = currentSite();
    if (!fallback)
        throw NoCurrentSiteException();
    const QString accountId = fallback->accountId;
    const QString siteId = fallback->id;
    for (int attempt = 1;; ++attempt) {
        const std::optional<Site> fetched = co_await fetchWithinLimit(accountId, siteId);
        bool conflict = false;
        try {
            Site changed = change(fetched ? *fetched : *fallback);
            co_return co_await setSite(std::move(changed));
        } catch (const SiteChangedException&) {
            if (attempt >= kAttempts)
                throw;
            conflict = true;
        }
        Q_ASSERT(conflict);
    }
}

QCoro::Task<Site> SiteService::setSite(Site site)
{
    const Site saved = co_await m_container.read(siteRemoteRepositoryProvider).upsertSite(std::move(site));
    // Before the readers restart, so the restarted stream serves the saved copy first.
    cacheSaved(saved);
    refreshSite();
    co_return saved;
}

void SiteService::cacheSaved(const Site& site)
{
    try {
        m_container.read(devicePreferencesProvider);
    } catch (const ProviderNotOverriddenException&) {
        return;   // a container without the device's preferences keeps no cached copy
    }
    m_container.read(currentSiteCacheProvider).write(site);
}

QCoro::Task<void> SiteService::updateFeatureConfiguration(QString accountId, QList<SiteFeature> expectedFeatures,
                                                          QList<SiteFeature> enabledFeatures,
                                                          SiteFeature primaryFeature, QString siteId,
                                                          std::optional<SiteType> siteType,
                                                          std::optional<qint64> voucherDefaultExpiryDays)
{
    const SiteRemoteRepository& sites = m_container.read(siteRemoteRepositoryProvider);
    for (int attempt = 1;; ++attempt) {
        std::optional<Site> stored = co_await sites.fetchSite(accountId, siteId);
        if (!stored)
            throw AppException(QStringLiteral("Site not found: ") + siteId);
        if (asSet(expectedFeatures) != asSet(stored->enabledFeatures))
            throw StaleSiteFeaturesException(stored->enabledFeatures, expectedFeatures);
        if (enabledFeatures.isEmpty())
            throw AppException(QStringLiteral("At least one feature must be enabled"));
        if (!enabledFeatures.contains(primaryFeature))
            throw AppException(QStringLiteral("Primary feature must be in enabled features"));
        Site changed = std::move(*stored);
        changed.enabledFeatures = enabledFeatures;
        changed.primaryFeature = primaryFeature;
        if (siteType)
            changed.siteType = siteType;
        if (voucherDefaultExpiryDays)
            changed.voucherDefaultExpiryDays = voucherDefaultExpiryDays;
        bool conflict = false;
        try {
            co_await sites.upsertSite(std::move(changed));
        } catch (const SiteChangedException&) {
            if (attempt >= kAttempts)
                throw;
            conflict = true;
        }
        if (!conflict)
            break;
    }
    refreshSite();
    // The listing screens watch only the member of the default options.
    m_container.invalidate(allSitesFutureProvider(AllSitesQuery{}));
}

}  // namespace brelvo
