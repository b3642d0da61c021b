#pragma once

// What one unit of a product costs to make, from its recipe and each ingredient's current cost,
// and what a change of one ingredient's cost does to the margins of the products using it.
// Nothing here writes.

#include "base/di/provider.h"
#include "features/inventory/model/stock_item.h"
#include "features/products/model/product.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class ProviderContainer;

struct IngredientCostLine {
    QString itemId;
    QString name;         // the item id when no such stock item exists
    double quantity = 0;  // base units per product unit, yield taken in
    double unitCost = 0;  // per base unit

    double cost() const { return quantity * unitCost; }
    bool operator==(const IngredientCostLine&) const = default;
};

struct ProductCost {
    double cost = 0;
    bool fromRecipe = false;  // false: the product's own cost price
    QList<IngredientCostLine> lines;

    bool operator==(const ProductCost&) const = default;
};

class ProductCostService {
public:
    explicit ProductCostService(ProviderContainer& container) : m_container(container) {}
    virtual ~ProductCostService() = default;

    // None when the product has no recipe and no cost price.
    virtual QCoro::Task<std::optional<ProductCost>> costOf(Product product);
    QCoro::Task<QList<IngredientCostLine>> costLines(QList<Consumption> lines, Product product);
    // One base unit of the item: the site's moving average, else the item's own unit cost, else
    // (for a product tracked as itself) the product's cost price; 0 when nothing is known.
    QCoro::Task<double> unitCostOf(QString itemId, std::optional<StockItem> item = std::nullopt,
                                   std::optional<Product> selfProduct = std::nullopt);

    // On the price without tax; none where no margin can be worked out.
    static std::optional<double> marginPct(std::optional<double> price, std::optional<double> cost, double taxRate);

private:
    ProviderContainer& m_container;
};

struct WhatIfRow {
    Product product;
    double costNow = 0;
    double costAfter = 0;
    std::optional<double> marginNow;
    std::optional<double> marginAfter;
    std::optional<double> priceToKeepMargin;  // including tax
};

struct WhereUsed {
    std::optional<ProductOption> option;  // none: the product's own recipe
    Product product;
    double qtyBase = 0;
};

// What a what-if of one ingredient needs, read once: each product whose own recipe uses it, with
// its use, its cost now and its tax rate, and the ingredient's cost now. A new cost is then
// worked out without reading anything, so a screen can run one on every keystroke.
struct WhatIfBasis {
    struct Use {
        Product product;
        double base = 0;  // the ingredient's gross use per product unit
        double costNow = 0;
        double taxRate = 0;
    };
    QString itemId;
    double oldCost = 0;
    QList<Use> uses;  // in the products' order

    // Lowest margin after first (none last).
    QList<WhatIfRow> rowsAt(double cost) const;
};

class CostWhatIfService {
public:
    explicit CostWhatIfService(ProviderContainer& container) : m_container(container) {}

    // The products whose own recipe uses the item, lowest margin after first (none last).
    QCoro::Task<QList<WhatIfRow>> whatIf(QString itemId, double cost);
    // Over the site's products as `fetchProducts` gives them; it reads each ingredient's cost once.
    QCoro::Task<WhatIfBasis> basisFor(QString itemId, QList<Product> products);
    QCoro::Task<WhatIfBasis> basisFor(QString itemId);
    // Each product before its options, each option before its children.
    static QList<WhereUsed> whereUsed(const QString& itemId, const QList<Product>& products);

private:
    ProviderContainer& m_container;
};

inline const Provider<ProductCostService> productCostServiceProvider{
    [](Ref& ref) { return std::make_unique<ProductCostService>(ref.container()); }};
inline const Provider<CostWhatIfService> costWhatIfServiceProvider{
    [](Ref& ref) { return std::make_unique<CostWhatIfService>(ref.container()); }};

}  // namespace brelvo
