#pragma once

// The body of the product form's "Ingredients" section: the product's recipe lines and the
// ingredients each option adds, in the units a cook thinks in, with what the recipe costs and
// the margin it leaves. Every edit goes back to the form as a whole new list; the only write is a
// stock item made from the picker.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/services/costing/ingredients_section_view.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/products/ui/edit/product_edit_hooks.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace brelvo {

// The rules of a recipe row's fields; none when the text passes.
std::optional<QString> ingredientQuantityRule(const QString& text);
std::optional<QString> ingredientYieldRule(const QString& text);
// The unit choices of a row: the typed units of the item's base unit, then its outers.
QList<EntryUnit> ingredientUnitsFor(const StockItem& item);

class IngredientsSection : public IngredientsSectionBody {
    Q_OBJECT
public:
    IngredientsSection(ProviderContainer& container, IngredientsSectionInputs inputs, QWidget* parent = nullptr);

    void setInputs(IngredientsSectionInputs inputs) override;
    bool hasError() override;

    const std::optional<ProductCost>& cost() const { return m_cost; }
    QString summaryText() const;
    void addIngredient();
    void addToOption();
    void toggleCard(const QString& optionId);
    // Choosing another unit for a row: its quantity is shown again in it.
    void setRowUnit(const QString& rowId, const QString& unitName);

private:
    IngredientsSectionView view() const;
    const StockItem* itemFor(const QString& id) const;
    QString defaultUnitName(const StockItem& item) const;
    double factorFor(const StockItem* item, const QString& unitName) const;
    void report(const IngredientRow& row, std::optional<double> qtyBase, std::optional<double> yieldPct, bool remove);
    void requestCost();
    void redraw();
    void rebuildRows();
    QWidget* rowsBody();
    QWidget* rowWidget(const IngredientRow& row);
    QWidget* optionCard(const ProductOption& option);
    void redrawCost();
    QCoro::Task<void> runAddIngredient();
    QCoro::Task<void> runAddToOption();
    QCoro::Task<void> runCost(Product product, int ticket);

    ProviderContainer& m_container;
    IngredientsSectionInputs m_inputs;
    AsyncValue<QList<StockItem>> m_items = AsyncValue<QList<StockItem>>::loading();
    QHash<QString, QString> m_qtyTexts;
    QHash<QString, QString> m_yieldTexts;
    QHash<QString, QString> m_units;
    QHash<QString, QLabel*> m_errorLabels;
    QSet<QString> m_openCards;
    bool m_showErrors = false;
    std::optional<ProductCost> m_cost;
    int m_costTicket = 0;
    QString m_shape;
    std::unique_ptr<KeyedWidgets<QWidget>> m_rowsShown;   // by the shape it was made for
    QVBoxLayout* m_column = nullptr;
    QLabel* m_readout = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

IngredientsSectionBody* makeIngredientsSection(ProviderContainer& container, IngredientsSectionInputs inputs);

}  // namespace brelvo
