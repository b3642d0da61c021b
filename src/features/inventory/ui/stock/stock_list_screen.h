#pragma once

// The stock items at the current site: on hand, days of cover, the warn-at state and the worth of
// each, split by facet, narrowed by filters, a search, a location and a category, with the sizes
// of one product under that product. A scan or a typed code jumps to the item.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/inventory/model/stock_list_preset.h"
#include "features/inventory/services/stock/stock_list_view.h"
#include "features/inventory/ui/widgets/stock_rows.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;

namespace brelvo {

class CurrencyFormatter;
class StockMoney;
class StockListBody;

// The facet chips' texts and keys and the text of an empty facet.
QString facetChipText(StockFacet facet);
QString facetChipKey(StockFacet facet);
QString facetEmptyText(StockFacet facet);

// What the list draws: each entry as a row, a group's sizes under it while it is expanded.
struct StockRowsInput {
    QList<StockListEntry> entries;
    QSet<QString> expanded;  // product ids
    bool narrowed = false;   // any narrowing opens every group
    StockFacet facet = StockFacet::all;
    QString siteId;
};
QList<StockRowLook> stockListRows(const StockRowsInput& input, const StockMoney& money, const CurrencyFormatter& currency);

// The stock list over both routes: "inventoryStock" opens on `all`, perhaps with a preset, and
// "inventoryIngredients" on `ingredients`.
class StockListScreen : public QWidget {
    Q_OBJECT
public:
    StockListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, StockFacet facet,
                    std::optional<StockListPreset> preset, QWidget* parent = nullptr);
    ~StockListScreen() override;

    StockFacet facet() const { return m_facet; }
    const std::optional<StockListPreset>& preset() const { return m_preset; }
    StockFilter filter() const { return m_filter; }
    QString search() const { return m_search; }

    // The body's parts, none while it is not shown.
    StockRowList* list() const;
    QLineEdit* searchField() const;
    QAbstractButton* facetChip(StockFacet facet) const;
    QAbstractButton* filterChip(StockFilter filter) const;
    QAbstractButton* presetChip() const;
    QAbstractButton* pickerChip(const QString& key) const;  // "stock-filter-location" or "-category"
    QMenu* pickerMenu(const QString& key) const;
    QLabel* note() const;  // the facet's empty text, "Nothing here matches." or the split note
    QWidget* scanner() const;

    void setFacet(StockFacet facet);
    void setFilter(StockFilter filter);
    void setLocationPick(std::optional<QString> location);
    void setCategoryPick(std::optional<QString> category);
    void clearPreset();
    // As a scanner delivers a code: a repeat within 2 s is ignored.
    void scanned(const QString& code);
    // Opens the item sheet for an item of the list.
    void openItem(const QString& itemId);
    void addStock();
    void sayWastage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class StockListBody;
    struct Lists;

    void feed();
    void redraw();
    void tapped(const QString& key);
    void submitted(const QString& text);
    QCoro::Task<void> resolveCode(QString code);
    QCoro::Task<void> openDetail(StockItem item, std::optional<StockSummary> summary);
    QCoro::Task<void> runAddStock();
    QCoro::Task<void> createIngredient();
    QCoro::Task<void> runSayWastage();

    ProviderContainer& m_container;
    StockFacet m_facet;
    std::optional<StockListPreset> m_preset;
    QString m_search;
    StockFilter m_filter = StockFilter::none;
    std::optional<QString> m_location;
    std::optional<QString> m_category;
    QSet<QString> m_expanded;
    ScanRepeats m_repeats;
    QList<StockRow> m_rows;  // the facet's rows as last drawn
    QWidget* m_view = nullptr;
    QPointer<StockListBody> m_body;
    QWidget* m_fab = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
