/*
 * Holds the logic behind the till grid: which products are shown, how they are grouped and how
 * large their tiles are. The category filter and the search text together form the query behind
 * the search results, and the functions in ProductsFilterActions change them along with the
 * selected view and the favourites flag so that the four stay consistent. Grouping and scale are
 * separate from this; they are restored from the local settings when built and written back when
 * changed.
 */
#include "features/pos/services/products_grid_state.h"

#include "core/session/current_session.h"
#include "base/di/settled.h"
#include "features/products/data/products_cached_repository.h"
#include "features/settings/data/local_settings_repository.h"

#include <algorithm>

namespace brelvo {

QStringList ProductsFilterState::build(Ref& ref)
{
    // Listening, unlike watching, leaves this build in place, so the callback empties the state
    // itself and can clear the selected view in the same step.
    ref.listen(currentSiteIdProvider, [this](const std::optional<QString>&, const std::optional<QString>&) {
        this->setState({});
        this->ref().container().read(selectedFilterProvider.notifier()).set(std::nullopt);
    });
    return {};
}

QString ProductsSearchQueryState::build(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    return {};
}

QCoro::Task<QList<Product>> productsSearchResults(Ref& ref)
{
    // Both parts are watched, so a change to the filter or the text leads to a new search.
    const ProductSearch search{ref.watch(productsFilterStateProvider), ref.watch(productsSearchQueryStateProvider)};
    const QList<Product>* found = settled(ref.watch(productsListSearchProvider(search)));
    // With no settled result the run waits to be replaced. Returning an empty list at this point
    // would look like a search without matches.
    if (!found) {
        co_await untilReplaced(ref);
        co_return QList<Product>{};
    }
    co_return *found;
}

bool ProductsGroupByCategory::build(Ref& ref)
{
    bool value = false;
    try {
        const std::optional<QJsonValue> stored = ref.read(localSettingsRepositoryProvider).fetchByKey(productsGridKeys::groupByCategory);
        if (stored && stored->isBool())
            value = stored->toBool();
    } catch (const std::exception&) {
        // An unreadable store leaves grouping off.
    }
    // Set after a missing value or a failed read as well: it says that restoring was attempted,
    // not that a value was found.
    m_restored = true;
    return value;
}

void ProductsGroupByCategory::set(bool value)
{
    setState(value);
    ref().read(localSettingsRepositoryProvider).setByKey(productsGridKeys::groupByCategory, value);
}

int ProductsGridScale::bounded(int scale)
{
    return std::clamp(scale, kMin, kMax);
}

int ProductsGridScale::build(Ref& ref)
{
    try {
        const std::optional<QJsonValue> stored = ref.read(localSettingsRepositoryProvider).fetchByKey(productsGridKeys::gridScale);
        bool parsed = false;
        // Going through text accepts both the number 120 and the string "120", the form in which
        // step stores it. Text such as "abc" leaves `parsed` false and gives the start value,
        // while a stored 300 is cut to 200.
        const int scale = stored ? stored->toVariant().toString().trimmed().toInt(&parsed) : 0;
        if (parsed)
            return bounded(scale);
    } catch (const std::exception&) {
        // An unreadable store leaves the start value.
    }
    return kStart;
}

void ProductsGridScale::step(int by)
{
    // At the upper limit, 200 + 5 = 205 is brought back to 200.
    const int next = bounded(state() + by);
    setState(next);
    try {
        ref().read(localSettingsRepositoryProvider).setByKey(productsGridKeys::gridScale, QString::number(next));
    } catch (const std::exception&) {
        // Not waited for: the scale holds until the next start.
    }
}

ProductsGridSizes ProductsGridSizes::forScale(int percent)
{
    // At 150 percent the factor is 1.5, giving tiles of 180 by 102 and a label size of 27.
    const double s = percent / 100.0;
    return {.tileWidth = 120 * s, .tileHeight = 68 * s, .labelSize = 18 * s};
}

QList<SiteFilter> sortedFilterViews(const QList<SiteFilter>& filters)
{
    // Sorts a copy, so the caller's list keeps its order. Views with sort 2, none and 1 come out
    // as 1, 2, none.
    QList<SiteFilter> sorted = filters;
    std::stable_sort(sorted.begin(), sorted.end(), [](const SiteFilter& a, const SiteFilter& b) {
        return a.sort.value_or(99) < b.sort.value_or(99);
    });
    return sorted;
}

namespace ProductsFilterActions {

void filterPressed(ProviderContainer& container, const SiteFilter& view, int index)
{
    container.read(productsSearchQueryStateProvider.notifier()).set({});
    container.read(showFavoritesViewProvider.notifier()).set(false);
    // An empty optional is unequal to any index, so with nothing selected even index 0 goes on to
    // be selected.
    if (container.read(selectedFilterProvider) == index) {
        container.read(selectedFilterProvider.notifier()).set(std::nullopt);
        container.read(productsFilterStateProvider.notifier()).set({});
        return;
    }
    container.read(selectedFilterProvider.notifier()).set(index);
    // An empty list would mean all products, hence the list holding one empty id for a view
    // without categories.
    container.read(productsFilterStateProvider.notifier())
        .set(view.categories.isEmpty() ? QStringList{QString()} : view.categories);
}

void favoritesTabPressed(ProviderContainer& container)
{
    const bool wasOn = container.read(showFavoritesViewProvider);
    container.read(productsSearchQueryStateProvider.notifier()).set({});
    container.read(selectedFilterProvider.notifier()).set(std::nullopt);
    container.read(productsFilterStateProvider.notifier()).set({});
    // A second press leads to the unfiltered grid, because the view selected earlier was dropped
    // and is not restored.
    container.read(showFavoritesViewProvider.notifier()).set(!wasOn);
}

void searchSettled(ProviderContainer& container, const QString& text)
{
    container.read(selectedFilterProvider.notifier()).set(std::nullopt);
    // The search combines text and categories, so a filter left in place would narrow the matches.
    container.read(productsFilterStateProvider.notifier()).set({});
    container.read(showFavoritesViewProvider.notifier()).set(false);
    container.read(productsSearchQueryStateProvider.notifier()).set(text);
}

void searchCleared(ProviderContainer& container)
{
    container.read(productsSearchQueryStateProvider.notifier()).set({});
    container.read(showFavoritesViewProvider.notifier()).set(false);
}

}  // namespace ProductsFilterActions

}  // namespace brelvo
