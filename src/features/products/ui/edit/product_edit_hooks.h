#pragma once

// The screens of the features above the catalogue that the product form opens: the wastage
// dialog and the stock item picker of the stock screens, and the bodies of its "Ingredients" and
// "Stock" sections, which the inventory module fills. Left empty they open nothing and the two
// bodies only say that stock is kept elsewhere.

#include "base/di/provider.h"
#include "features/products/model/product.h"
#include "features/products/services/product_stock.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

namespace brelvo {

// Opens the dialog that logs wastage of the product or its stock item, over `context`'s window;
// either may be none. The form uses no answer from it.
using OpenLogWastage =
    std::function<void(QWidget* context, std::optional<ProductStockItem> stockItem, std::optional<Product> product)>;
inline const Provider<OpenLogWastage> logWastageDialogProvider{
    [](Ref&) { return OpenLogWastage([](QWidget*, std::optional<ProductStockItem>, std::optional<Product>) {}); }};

// Opens the stock item picker over `context`'s window on the account's stock items as loaded; a
// stock item made there is saved at once. The item picked or made, none when it was closed; a
// failed save goes to the handler of uncaught failures and the picker stays open.
using PickStockItem = std::function<QCoro::Task<std::optional<ProductStockItem>>(QWidget* context)>;
inline const Provider<PickStockItem> pickStockItemProvider{[](Ref&) {
    return PickStockItem([](QWidget*) -> QCoro::Task<std::optional<ProductStockItem>> { co_return std::nullopt; });
}};

// The bodies of "Ingredients" and "Stock". The form keeps their frames: a body tells it the
// summary to show, and the form hands it its inputs afresh after every change.
struct SectionSummary {
    QString text;
    bool active = false;
    bool operator==(const SectionSummary&) const = default;
};

struct IngredientsSectionInputs {
    Product product;  // the form's live copy: what is costed
    QList<Consumption> consumes;
    QList<ProductOption> options;
    bool readOnly = false;
    std::function<void(QList<Consumption>)> onConsumesChanged;
    std::function<void(QList<ProductOption>)> onOptionsChanged;
    std::function<void(SectionSummary)> onSummary;
};

class IngredientsSectionBody : public QWidget {
public:
    using QWidget::QWidget;
    virtual void setInputs(IngredientsSectionInputs inputs) = 0;
    // A live row whose quantity or yield breaks its rule; the rows' messages show from now on.
    virtual bool hasError() = 0;
};

struct StockSectionInputs {
    Product product;  // as loaded, under the name typed so far
    std::optional<QString> siteId;
    QList<Consumption> consumes;
    bool readOnly = false;
    bool hasSizes = false;
    std::function<void(std::optional<ProductStockItem>, bool changed)> onStockItem;
    std::function<void(QList<Consumption>)> onConsumesChanged;
    std::function<void(QList<Consumption>)> onConsumesSilent;  // not a change of the form
    std::function<void()> onExpand;
    std::function<void(std::optional<double>)> onOpeningQty;  // base units
    // The unit cost in its text form (`formatUnitCost`), for the cost price box; empty for none.
    std::function<void(const QString&)> onCostPriceText;
    std::function<void(SectionSummary)> onSummary;
};

class StockSectionBody : public QWidget {
public:
    using QWidget::QWidget;
    virtual void setInputs(StockSectionInputs inputs) = 0;
};

IngredientsSectionBody* makeStandInIngredients(IngredientsSectionInputs inputs);
StockSectionBody* makeStandInStock(StockSectionInputs inputs);

using MakeIngredientsSection = std::function<IngredientsSectionBody*(IngredientsSectionInputs inputs)>;
inline const Provider<MakeIngredientsSection> ingredientsSectionProvider{
    [](Ref&) { return MakeIngredientsSection(&makeStandInIngredients); }};
using MakeStockSection = std::function<StockSectionBody*(StockSectionInputs inputs)>;
inline const Provider<MakeStockSection> stockSectionProvider{[](Ref&) { return MakeStockSection(&makeStandInStock); }};

}  // namespace brelvo
