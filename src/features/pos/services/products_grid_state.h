#pragma once

// The till grid's shared state: the selected filter view and its categories, the favourites
// view, the search text and its results, grouping and the tile scale. All live in the one
// container, so leaving the till and coming back finds them as they were.

#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "features/products/model/product.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// A settable value with no rules of its own.
template <typename S>
class ValueNotifier : public Notifier<S> {
public:
    void set(S value) { this->setState(std::move(value)); }

protected:
    S build(Ref&) override { return S{}; }
};

// Index of the selected view in the sorted list (`sortedFilterViews`), or none.
class SelectedFilter : public ValueNotifier<std::optional<int>> {};
inline const NotifierProvider<SelectedFilter> selectedFilterProvider;

class ShowFavoritesView : public ValueNotifier<bool> {};
inline const NotifierProvider<ShowFavoritesView> showFavoritesViewProvider;

// Category ids of the selected view; empty is all products. A change of the current site
// empties it and clears the selected view.
class ProductsFilterState : public ValueNotifier<QStringList> {
protected:
    QStringList build(Ref& ref) override;
};
inline const NotifierProvider<ProductsFilterState> productsFilterStateProvider;

// The search text as typed; rebuilt empty whenever the current site changes.
class ProductsSearchQueryState : public ValueNotifier<QString> {
protected:
    QString build(Ref& ref) override;
};
inline const NotifierProvider<ProductsSearchQueryState> productsSearchQueryStateProvider;

QCoro::Task<QList<Product>> productsSearchResults(Ref& ref);
inline const FutureProvider<QList<Product>> productsSearchResultsProvider{AutoDispose, &productsSearchResults};

namespace productsGridKeys {
inline const QString groupByCategory = QStringLiteral("productsGroupByCategory");
inline const QString gridScale = QStringLiteral("productsGridScale");
}  // namespace productsGridKeys

// Whether the grid groups by category, kept on this device. The stored value is read when the
// notifier is built; only a true/false value is taken.
class ProductsGroupByCategory : public Notifier<bool> {
public:
    // Shows at once, then stores; a store failure reaches the caller.
    void set(bool value);
    bool restored() const { return m_restored; }

protected:
    bool build(Ref& ref) override;

private:
    bool m_restored = false;
};
inline const NotifierProvider<ProductsGroupByCategory> productsGroupByCategoryProvider{AutoDispose};

// The tile scale in percent, kept on this device. A scale of 0 or below would give tiles
// without size, so the steps and a restored value stay within 50 to 200.
class ProductsGridScale : public Notifier<int> {
public:
    static constexpr int kStart = 100;
    static constexpr int kMin = 50;
    static constexpr int kMax = 200;
    static constexpr int kStep = 5;

    static int bounded(int scale);
    void increment() { step(kStep); }
    void decrement() { step(-kStep); }

protected:
    int build(Ref& ref) override;

private:
    void step(int by);
};
inline const NotifierProvider<ProductsGridScale> productsGridScaleProvider{AutoDispose};

// Sizes derived from the scale.
struct ProductsGridSizes {
    static constexpr int kGap = 8;
    double tileWidth = 120;
    double tileHeight = 68;
    double labelSize = 18;

    static ProductsGridSizes forScale(int percent);
};

// The site's filter views by `sort`, a view without one counting as 99; equal numbers keep the
// site's order.
QList<SiteFilter> sortedFilterViews(const QList<SiteFilter>& filters);

// What the filter bar's controls change in that state.
namespace ProductsFilterActions {
// Empties the search and leaves the favourites view; the selected view is deselected, any other
// selected. A view without categories selects one empty id: only products without a category
// (and the system products) show.
void filterPressed(ProviderContainer& container, const SiteFilter& view, int index);
// Empties the search, deselects the view and flips the favourites view.
void favoritesTabPressed(ProviderContainer& container);
// A search text that waited out the debounce: it replaces the view and the favourites.
void searchSettled(ProviderContainer& container, const QString& text);
// The clear button: no search and no favourites view; the selected view stays.
void searchCleared(ProviderContainer& container);
}  // namespace ProductsFilterActions

}  // namespace brelvo
