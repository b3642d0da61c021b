/*
 * Turns the site's laybys into what the laybys page lists. One provider fetches the whole list; a
 * second watches that list with the search text and the filter, and narrows it in memory, so
 * typing or switching filter starts no new fetch. When nothing is left to list, LaybysListBody::of
 * works out why from the whole list's state. The count of active laybys comes from a fetch of its
 * own, which is why a changed layby has to drop two reads.
 */
#include "features/customers/services/laybys/laybys_list_providers.h"

#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/services/laybys/layby_reporting.h"
#include "utils/error_logger.h"

namespace brelvo {

bool laybyPassesFilter(const Layby& layby, LaybyFilter filter)
{
    switch (filter) {
    case LaybyFilter::all: return true;
    case LaybyFilter::active: return layby.status == LaybyStatus::active;
    case LaybyFilter::completed: return layby.status == LaybyStatus::completed;
    case LaybyFilter::cancelled: return layby.status == LaybyStatus::cancelled;
    }
    // Reached only by a value outside the enum; such a filter hides nothing.
    return true;
}

QList<Layby> filteredLaybys(const QList<Layby>& laybys, const QString& query, LaybyFilter filter)
{
    // Trimming only decides whether to search at all; laybyMatchesQuery gets the text as typed.
    const bool searching = !query.trimmed().isEmpty();
    QList<Layby> kept;
    for (const Layby& layby : laybys)
        if (laybyPassesFilter(layby, filter) && (!searching || laybyMatchesQuery(layby, query)))
            kept.append(layby);
    return kept;
}

LaybysListBody LaybysListBody::of(const AsyncValue<QList<Layby>>& all, const QList<Layby>& shown, const QString& query,
                                  LaybyFilter filter)
{
    // The order of these tests decides the outcome. Rows come first, so laybys passed in stay
    // listed even when the whole read holds an error.
    if (!shown.isEmpty())
        return {list, {}};
    if (all.hasError())
        return {error, failureAfterLead(QStringLiteral("Error: "), all.error())};
    // Has to come before the next test, which dereferences latestValue().
    if (!all.hasValue())
        return {loading, {}};
    if (all.latestValue()->isEmpty())
        return {none, {}};
    // Text outranks the filter: "smith" under the cancelled filter gives No laybys match "smith",
    // not the sentence about cancelled laybys.
    if (!query.isEmpty())
        return {noMatch, QStringLiteral("No laybys match \"") + query + QLatin1Char('"')};
    switch (filter) {
    case LaybyFilter::active: return {noneInFilter, QStringLiteral("No active laybys found.")};
    case LaybyFilter::completed: return {noneInFilter, QStringLiteral("No completed laybys found.")};
    case LaybyFilter::cancelled: return {noneInFilter, QStringLiteral("No cancelled laybys found.")};
    case LaybyFilter::all: break;
    }
    return {none, {}};
}

void updateLaybySearchQuery(ProviderContainer& container, const QString& query)
{
    container.read(laybySearchQueryProvider.notifier()).set(query);
}

void refreshLaybysList(ProviderContainer& container)
{
    container.invalidate(laybysListControllerProvider);
}

// The filtered list needs no call here, since it watches the list controller and follows it.
void invalidateLaybyLists(ProviderContainer& container)
{
    container.invalidate(laybysListControllerProvider);
    container.invalidate(activeLaybysCountProvider);
}

const FutureProvider<QList<Layby>> laybysListControllerProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<Layby>> {
        LaybysRemoteRepository& laybys = ref.watch(laybysRemoteRepositoryProvider);
        co_return co_await laybys.fetchAllLaybys();
    }};

const FutureProvider<QList<Layby>> filteredLaybysListProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<Layby>> {
        const QString query = ref.watch(laybySearchQueryProvider);
        const LaybyFilter filter = ref.watch(laybyFilterProvider);
        // All three are watched before the result is chosen, so a change to any of them works the
        // list out again.
        const AsyncValue<QList<Layby>>& all = ref.watch(laybysListControllerProvider);
        const QList<Layby>* loaded = all.valueOrNull();
        co_return loaded ? filteredLaybys(*loaded, query, filter) : QList<Layby>{};
    }};

const FutureProvider<int> activeLaybysCountProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<int> {
        LaybysRemoteRepository& laybys = ref.watch(laybysRemoteRepositoryProvider);
        const QList<Layby> active = co_await laybys.fetchActiveLaybys();
        co_return static_cast<int>(active.size());
    }};

}  // namespace brelvo
