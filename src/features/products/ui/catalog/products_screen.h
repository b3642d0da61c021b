#pragma once

// The screen of the route "products": the shop's catalogue with its search, filter chips, sort,
// quick add, ticking and bulk actions, the shared-products banner and, for an empty catalogue,
// the three ways in. Every write goes through the catalogue controller.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/products/model/product.h"
#include "features/products/services/catalogue_view.h"
#include "features/products/ui/catalog/catalogue_rows.h"
#include "features/products/ui/catalog/product_quick_add_row.h"
#include "features/settings/model/category.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace brelvo {

class AppBarFrame;
class PosChip;
template <typename T>
class AsyncDataView;

class ProductsScreen : public QWidget {
    Q_OBJECT
public:
    using Leading = std::function<QWidget*(QWidget* screen)>;

    ProductsScreen(ProviderContainer& container, Leading leading = {}, QWidget* parent = nullptr);

    AppBarFrame* appBar() const { return m_bar; }
    // None until the product list has loaded.
    CatalogueListView* list() const { return m_list; }
    ProductQuickAddRow* quickAddRow() const { return m_quickAdd; }
    const QSet<QString>& selected() const { return m_selected; }
    bool inSelect() const { return m_selecting || !m_selected.isEmpty(); }
    // The ids shown, in order.
    QStringList visibleIds() const;

    void setQuery(const QString& text);
    void setFilter(CatalogueFilter filter);
    void setSort(CatalogueSort sort);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupBar();
    void watchCatalogue(AsyncDataView<QList<Product>>* body);
    friend class CatalogueContent;

    QWidget* buildContent();
    QWidget* buildListPage();
    QWidget* buildStartView();
    QWidget* buildSearchRow();
    QWidget* buildChips();
    QWidget* buildBanner();
    QWidget* buildRefusals();
    QWidget* buildBulkBar();
    void setProducts(const QList<Product>& products);
    void rebuildIndex();
    void applyView();
    void refreshChips();
    void refreshBanner();
    void refreshBulkBar();
    void refreshSelection();
    void setQuickAddOpen(bool open);

    void toggleSelected(const QString& id);
    void endSelect();
    QList<Product> tickedProducts() const;
    int privateCount() const;
    bool onlineEnabled() const;

    void bulkDelete();
    void bulkSetOnline();
    void bulkSetCategory();
    void bulkLabels();
    void shareAllFromBanner();
    void report(int done, int total, const QString& verb);
    void say(const QString& text);
    void openRoute(const QString& name, const QMap<QString, QString>& path = {});

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    Leading m_leading;
    AppBarFrame* m_bar = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_selectButton = nullptr;
    QWidget* m_bulkBar = nullptr;
    QLabel* m_bulkTitle = nullptr;
    QWidget* m_bulkActions = nullptr;
    QWidget* m_bulkSpinner = nullptr;
    QList<QPushButton*> m_bulkButtons;
    QWidget* m_refusals = nullptr;
    QLabel* m_refusalsText = nullptr;
    QPushButton* m_bulkList = nullptr;

    // The parts of the loaded list, made again each time it turns to data.
    QPointer<QStackedWidget> m_pages;
    QPointer<CatalogueListView> m_list;
    QPointer<QLineEdit> m_search;
    QPointer<QWidget> m_chipStrip;
    QHash<int, QPointer<PosChip>> m_chips;
    QPointer<QWidget> m_banner;
    QPointer<QLabel> m_bannerText;
    QPointer<QPushButton> m_bannerShare;
    QPointer<QWidget> m_bannerSpinner;
    QPointer<QWidget> m_quickAddHolder;
    QPointer<ProductQuickAddRow> m_quickAdd;
    QPointer<QToolButton> m_quickAddToggle;
    QPointer<QLabel> m_nothing;

    QList<Product> m_products;
    std::optional<QList<Category>> m_categories;
    QHash<QString, Category> m_categoriesById;
    bool m_online = false;
    bool m_multipleShops = false;
    bool m_sharedOnly = false;
    bool m_busy = false;
    CatalogueIndex m_index;
    QList<CatalogueRowLook> m_looks;  // one per product of the catalogue, in its order

    QString m_query;
    CatalogueFilter m_filter = CatalogueFilter::all;
    CatalogueSort m_sort = CatalogueSort::name;
    QSet<QString> m_selected;
    bool m_selecting = false;
    bool m_quickAddOpen = false;
    TaskScope m_tasks;  // last: its token says whether the screen is still shown
};

}  // namespace brelvo
