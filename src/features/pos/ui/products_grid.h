#pragma once

#include "base/di/provider_consumer.h"
#include "features/pos/model/products_grid_model.h"
#include "features/pos/services/products_grid_state.h"
#include "features/pos/ui/product_button.h"
#include "features/pos/ui/products_filter_bar.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace brelvo {

class DebugLoggerService;
template <typename T>
class AsyncDataView;

// Called with the product id and the tile's rectangle in window coordinates.
using ProductTapAction = std::function<void(const QString& productId, const QRectF& origin)>;

// The grid of a list, plain or grouped by category. Only the rows that the viewport crosses
// exist as widgets; scrolling builds the rows coming into view and drops those leaving it. A
// new width or list keeps the tile of each product still in view, with its focus and photo.
// Tiles stay widgets for their press, long press and photo: bench_products_grid scrolls a page
// of 5,000 products in about 1 ms and lays out a search keystroke in about 3 ms.
class ProductsGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Context {
        ProviderContainer* container = nullptr;
        ProductTapAction onTap;
        AreaGo go;
        ProductsGridSizes sizes;
    };

    explicit ProductsGridView(Context context, QWidget* parent = nullptr);

    void setModel(ProductsGridModel model);
    void setSizes(const ProductsGridSizes& sizes);
    const ProductsGridModel& model() const { return m_model; }
    const ProductsGridLayout& gridLayout() const { return m_layout; }
    // The tiles that exist now, in view.
    QList<ProductButton*> tiles() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void placeVisible();
    QWidget* buildRow(const ProductsGridRow& row);
    ProductButton* tileFor(int index, QSizeF size, QWidget* holder);

    Context m_context;
    ProductsGridModel m_model;
    ProductsGridLayout m_layout;
    double m_layoutWidth = -1;
    QHash<int, QWidget*> m_rows;   // by row index, only those in view
    // While a new layout is placed: the tiles of the last one, by product id, to take again.
    QHash<QString, ProductButton*> m_spareTiles;
};

// The product area of the till: the filter bar, then the grid of the search results (or the
// favourites view).
class CompactFavoritesPanel;

class ProductsGrid : public QWidget {
    Q_OBJECT
public:
    ProductsGrid(ProviderContainer& container, ProductTapAction onTap, AreaGo go, QWidget* parent = nullptr);
    ~ProductsGrid() override;

    ProductsFilterBar* filterBar() const { return m_bar; }
    CompactFavoritesPanel* favoritesPanel() const { return m_favoritesPanel; }
    // The grid on screen, when it shows one: the favourites' while the favourites view is on.
    ProductsGridView* gridView() const;

private:
    class Results;
    class Favourites;
    void showSite(const AsyncValue<std::optional<Site>>& site);
    void rebuild();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    ProductsGridView::Context m_context;
    QStackedLayout* m_stack;
    QLabel* m_noSite;
    QWidget* m_body;
    ProductsFilterBar* m_bar;
    QStackedLayout* m_content;
    AsyncDataView<QList<Product>>* m_results;
    Favourites* m_favourites = nullptr;   // only while the favourites view is on
    QWidget* m_favoritesSlot;
    CompactFavoritesPanel* m_favoritesPanel;
    QList<Category> m_categories;
    bool m_hasSite = false;
};

}  // namespace brelvo
