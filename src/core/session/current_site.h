#pragma once

// The current site's record: served at once from the device's cached copy, then refreshed from
// the cloud table (every 300 s while a copy is held, every 10 s while none is, once while the
// application is inactive), never replaced by an older copy.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/stream_provider.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace brelvo {

class DevicePreferences;
class SiteRemoteRepository;

// The device's copy of the current site, one site at a time.
class CurrentSiteCache {
public:
    static inline const QString key = QStringLiteral("current_site_doc_v1");

    CurrentSiteCache(DevicePreferences& preferences, const SiteRemoteRepository& sites);

    // The cached site when it is the one asked for and decodes; none otherwise.
    std::optional<Site> read(const QString& siteId) const;
    // Failures are dropped: the copy is only a head start.
    void write(const Site& site);
    void clear();

private:
    DevicePreferences& m_preferences;
    const SiteRemoteRepository& m_sites;
};

inline constexpr std::chrono::seconds kSiteRefreshWhileHeld{300};
inline constexpr std::chrono::seconds kSiteRefreshWhileMissing{10};

QCoro::Task<void> currentSiteStream(Ref& ref, StreamSink<std::optional<Site>> sink);
QCoro::Task<std::optional<Site>> currentSite(Ref& ref);
QCoro::Task<QList<Site>> accountSites(Ref& ref);
QCoro::Task<QList<Site>> siblingSites(Ref& ref);
QCoro::Task<bool> accountHasMultipleSites(Ref& ref);

CurrentSiteCache makeCurrentSiteCache(Ref& ref);

inline const Provider<CurrentSiteCache> currentSiteCacheProvider{[](Ref& ref) { return makeCurrentSiteCache(ref); }};
inline const StreamProvider<std::optional<Site>> currentSiteStreamProvider{&currentSiteStream};
// The stream's latest value as a one-shot result: loading until the stream's first value.
inline const FutureProvider<std::optional<Site>> currentSiteProvider{&currentSite};
inline const FutureProvider<QList<Site>> accountSitesProvider{AutoDispose, &accountSites};
inline const FutureProvider<QList<Site>> siblingSitesProvider{AutoDispose, &siblingSites};
inline const FutureProvider<bool> accountHasMultipleSitesProvider{AutoDispose, &accountHasMultipleSites};

}  // namespace brelvo
