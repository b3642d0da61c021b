/*
 * Keeps storage location names in step across two places: the site's saved list and the location
 * in each stock item's settings for that site. merge joins the two into one view and writes
 * nothing. add and adoptInUse write only the saved list, while rename and remove first let rewrite
 * save the matching items one by one and then change the list. merge tells letter case apart,
 * whereas add, rename, remove and rewrite match through sameLocation, which ignores it.
 */
#include "features/inventory/services/stock/stock_locations_service.h"

#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/settings/services/site_service.h"

#include <QHash>

#include <algorithm>

namespace brelvo {

namespace {

bool sameLocation(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

QList<StockLocation> StockLocationsService::merge(const QList<StockItem>& items, const QStringList& saved,
                                                  const QString& siteId)
{
    QHash<QString, int> counts;
    QStringList inUse;
    for (const StockItem& item : items) {
        const StockSiteSettings* here = item.settingsFor(siteId);
        // Only tracked, unarchived items are counted here, while rewrite moves the others as well,
        // so a rename can report more items than this count shows.
        if (!here || !here->track || here->archived || !here->location)
            continue;
        const QString name = here->location->trimmed();
        if (name.isEmpty())
            continue;
        // The list keeps the order in which names are first met, which the hash alone would lose.
        if (!counts.contains(name))
            inUse.push_back(name);
        counts[name] += 1;
    }
    QStringList savedNames;
    for (const QString& name : saved)
        if (const QString trimmed = name.trimmed(); !trimmed.isEmpty() && !savedNames.contains(trimmed))
            savedNames.push_back(trimmed);
    // Saved names go in first, so the stable sort below puts a saved "Bar" ahead of an "bar" that
    // only items use.
    QStringList names = savedNames;
    for (const QString& name : inUse)
        if (!names.contains(name))
            names.push_back(name);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    QList<StockLocation> locations;
    // A saved name that no item uses is missing from the counts and gets 0.
    for (const QString& name : names)
        locations.push_back({name, counts.value(name), savedNames.contains(name)});
    return locations;
}

QStringList StockLocationsService::options(const QList<StockItem>& items, const QStringList& saved,
                                           const std::optional<QString>& siteId)
{
    if (!siteId)
        return {};
    QStringList names;
    for (const StockLocation& location : merge(items, saved, *siteId))
        names.push_back(location.name);
    return names;
}

QStringList StockLocationsService::managed() const
{
    const AsyncValue<std::optional<Site>>& site = m_container.read(currentSiteProvider);
    // Two things can be missing, the value and the site inside it; either gives an empty list.
    const std::optional<Site>* known = site.latestValue();
    return known && *known ? (*known)->settings.stockLocations : QStringList{};
}

QCoro::Task<void> StockLocationsService::add(QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // The check runs inside the update, on the list it is handed, and not on a list read earlier.
    // A name already there in any letter case leaves the list as it was.
    co_await m_container.read(siteServiceProvider).updateStockLocations([trimmed](const QStringList& saved) {
        for (const QString& existing : saved)
            if (sameLocation(existing, trimmed))
                return saved;
        return saved + QStringList{trimmed};
    });
}

QCoro::Task<int> StockLocationsService::rename(QString from, QString to)
{
    const QString source = from.trimmed();
    const QString target = to.trimmed();
    // This comparison is exact, so changing "bar" to "Bar" goes on and rewrites the items.
    if (source.isEmpty() || target.isEmpty() || source == target)
        co_return 0;
    // Should a save throw, the saved list has not been touched yet: the old name is still on it
    // and the rename can be run again for the items left.
    const int moved = co_await rewrite(source, target);
    co_await m_container.read(siteServiceProvider).updateStockLocations([source, target](const QStringList& saved) {
        QStringList next;
        for (const QString& name : saved)
            next.push_back(sameLocation(name, source) ? target : name);
        // A name that only items used has no saved entry to replace, so the new name is added at
        // the end.
        if (std::none_of(next.begin(), next.end(), [&target](const QString& name) { return sameLocation(name, target); }))
            next.push_back(target);
        return next;
    });
    co_return moved;
}

QCoro::Task<int> StockLocationsService::remove(QString name, std::optional<QString> moveTo)
{
    const QString removed = name.trimmed();
    if (removed.isEmpty())
        co_return 0;
    // A target of blanks alone becomes empty here, and rewrite takes an empty target as none.
    const std::optional<QString> target = moveTo ? std::optional<QString>(moveTo->trimmed()) : std::nullopt;
    const int moved = co_await rewrite(removed, target);
    co_await m_container.read(siteServiceProvider).updateStockLocations([removed](const QStringList& saved) {
        // Each spelling of the name that differs only in letter case or outer blanks goes with it.
        QStringList next;
        for (const QString& name : saved)
            if (!sameLocation(name, removed))
                next.push_back(name);
        return next;
    });
    co_return moved;
}

QCoro::Task<int> StockLocationsService::adoptInUse()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return 0;
    const QString site = *siteId;
    const QList<StockItem> items = co_await m_container.read(stockItemsCachedRepositoryProvider).fetchAll();
    QStringList adopted;
    // merge has already trimmed the names and removed duplicates, so each unsaved name is adopted
    // once.
    for (const StockLocation& location : merge(items, managed(), site))
        if (!location.saved)
            adopted.push_back(location.name);
    if (adopted.isEmpty())
        co_return 0;
    co_await m_container.read(siteServiceProvider).updateStockLocations(
        [adopted](const QStringList& saved) { return saved + adopted; });
    co_return static_cast<int>(adopted.size());
}

// Moves each item of the current site that is kept at the location and returns how many were
// saved; without a site it does nothing. An empty or missing target clears the location.
QCoro::Task<int> StockLocationsService::rewrite(QString from, std::optional<QString> to)
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return 0;
    const QString site = *siteId;
    const std::optional<QString> target = to && !to->isEmpty() ? to : std::nullopt;
    const QList<StockItem> items = co_await m_container.read(stockItemsCachedRepositoryProvider).fetchAll();
    int changed = 0;
    for (const StockItem& item : items) {
        const StockSiteSettings* here = item.settingsFor(site);
        // Tracking and archiving are not looked at, so an item that is tracked again later does
        // not bring the old name back.
        if (!here || !here->location || !sameLocation(*here->location, from))
            continue;
        // Read again after each wait: a site switch replaces the repository.
        co_await m_container.read(stockItemsCachedRepositoryProvider)
            .save(item.withSiteSettings(site, here->copyWith({.location = [&target] { return target; }})));
        ++changed;
    }
    // One notice follows the whole run instead of one for each item, and none when nothing
    // matched.
    if (changed > 0)
        m_container.read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    co_return changed;
}

}  // namespace brelvo
