#pragma once

// What the shop makes on each product with a recipe, and what a new ingredient cost does to them:
// which products it hits, their margins after, and the price that keeps each margin. From the
// what-if the manager sets the new cost or updates the prices.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/inventory/services/costing/margin_whatif_view.h"
#include "features/inventory/services/costing/menu_margins.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class CurrencyFormatter;
class StockMoney;
class StockRowList;
struct StockRowLook;
template <typename T>
class AsyncDataView;

StockRowLook marginRowLook(const MarginLine& line, const FreightRate& rate, const TaxRates& rates,
                           const CurrencyFormatter& money);
StockRowLook whatIfRowLook(const WhatIfRow& row, const FreightRate& rate, const StockMoney& money,
                           const CurrencyFormatter& currency);

// The list of margins, lowest first.
class MarginList : public QWidget {
    Q_OBJECT
public:
    explicit MarginList(ProviderContainer& container, QWidget* parent = nullptr);
    void setData(const QList<MarginLine>& lines);
    StockRowList* rows() const { return m_rows; }

private:
    ProviderContainer& m_container;
    StockRowList* m_rows = nullptr;
    QLabel* m_empty = nullptr;
};

class MenuMarginScreen : public QWidget {
    Q_OBJECT
public:
    MenuMarginScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                     std::optional<QString> initialItemId, QWidget* parent = nullptr);

    bool whatIf() const { return m_whatIf; }
    void setWhatIf(bool whatIf);
    std::optional<QString> selectedItemId() const { return m_selectedItemId; }
    void selectItem(const QString& itemId);
    QLineEdit* ingredientField() const { return m_ingredient; }
    QLineEdit* costField() const { return m_cost; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* updateAllButton() const { return m_updateAll; }
    QLabel* resultsNote() const { return m_note; }
    StockRowList* whatIfRows() const { return m_results; }
    MarginList* marginList() const;
    // The runs of the what-if started so far; only the latest one's rows are shown.
    int whatIfRuns() const { return m_runs; }
    const QList<WhatIfRow>& shownRows() const { return m_rows; }

    // The new unit cost as stored (without tax), or none while the text is not a number.
    std::optional<double> newUnitCost() const;
    void updatePrices(const QList<WhatIfRow>& rows, bool all);
    void updateAllPrices();
    void applyCost();

private:
    void setupBar(QVBoxLayout* outer, const std::function<QWidget*(QWidget*)>& leading);
    void setupViews(QVBoxLayout* outer);
    void watchCosts();
    std::optional<StockItem> selectedItem() const;
    void redrawWhatIf();
    void setupWhatIfCost(QVBoxLayout* form);
    void setupWhatIfResults(QVBoxLayout* form);
    // Works out the rows of the cost typed, from the basis read, or starts reading it.
    void runWhatIf();
    // Draws the page as its view says.
    void showWhatIf();
    // The selected ingredient's basis is read again after any change of products, stock items,
    // summaries or tax rates; until then each cost text is worked out from the one read.
    void dropBasis();
    QCoro::Task<void> readBasis(int generation, QString itemId);
    QCoro::Task<void> runUpdatePrices(QList<WhatIfRow> rows, bool all);
    QCoro::Task<void> runUpdateAllPrices(QList<WhatIfRow> rows);
    QCoro::Task<void> runApplyCost(StockItem item, double unitCost);
    void placePriceButtons();

    ProviderContainer& m_container;
    bool m_whatIf;
    std::optional<QString> m_selectedItemId;
    QPushButton* m_listMode = nullptr;
    QPushButton* m_whatIfMode = nullptr;
    QStackedWidget* m_views = nullptr;
    AsyncDataView<QList<MarginLine>>* m_list = nullptr;
    QLabel* m_itemsNote = nullptr;
    QWidget* m_form = nullptr;
    QLineEdit* m_ingredient = nullptr;
    QWidget* m_costRow = nullptr;
    QLineEdit* m_cost = nullptr;
    QLabel* m_costLabel = nullptr;
    QLabel* m_costSuffix = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_spinner = nullptr;
    QPushButton* m_updateAll = nullptr;
    StockRowList* m_results = nullptr;
    QList<WhatIfRow> m_rows;
    bool m_rowsShown = false;  // the rows are those of the cost typed
    std::optional<WhatIfBasis> m_basis;
    int m_basisGeneration = 0;
    bool m_readingBasis = false;
    int m_runs = 0;
    bool m_running = false;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
