/*
 * Works out product costs and margins from recipes, and what a new cost for one ingredient would
 * do to them. unitCostOf() is the shared base: costLines() and costOf() build a product's cost on
 * it, and basisFor() uses it to gather all a what-if needs. The reading is done by then, so
 * WhatIfBasis::rowsAt() is plain arithmetic and can be called again with other costs on the same
 * basis. whereUsed() also covers options, which the cost and what-if figures leave out.
 */
#include "features/inventory/services/costing/product_cost_service.h"

#include "core/tax_providers.h"
#include "features/inventory/services/costing/recipe_resolver.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/products/data/products_cached_repository.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brelvo {

namespace {

// Adds up each line that names the item, so a recipe listing it twice counts both.
double grossUse(const QList<Consumption>& lines, const QString& itemId)
{
    double sum = 0;
    for (const Consumption& line : lines)
        if (line.stockItemId == itemId)
            sum += RecipeResolver::grossQty(line);
    return sum;
}

void walkOptions(QList<WhereUsed>& into, const Product& product, const QList<ProductOption>& options,
                 const QString& itemId)
{
    for (const ProductOption& option : options) {
        const double qty = grossUse(option.consumes, itemId);
        if (qty > 0)
            into.append(WhereUsed{option, product, qty});
        // Runs even when the option itself does not use the item, since a child may.
        walkOptions(into, product, option.options, itemId);
    }
}

}  // namespace

QCoro::Task<double> ProductCostService::unitCostOf(QString itemId, std::optional<StockItem> item,
                                                   std::optional<Product> selfProduct)
{
    const std::optional<StockSummary> summary =
        co_await m_container.read(stockSummariesRepositoryProvider).fetchOne(itemId);
    // With nothing held, or a value not above zero, the average is passed over and the next source
    // is tried.
    if (summary && summary->held() > 0 && isAboveZero(summary->costValue))
        co_return summary->costValue / summary->onHand;
    // A caller that already has the item passes it in and saves this read.
    if (!item)
        item = co_await m_container.read(stockItemsCachedRepositoryProvider).fetchOne(itemId);
    if (item) {
        // A unit cost that is present ends the search even if it is 0; only a missing one goes on
        // to the product's cost price.
        if (const std::optional<double> cost = item->unitCost())
            co_return *cost;
    }
    if (selfProduct && selfProduct->id == itemId)
        co_return selfProduct->costPrice.value_or(0.0);
    co_return 0.0;
}

QCoro::Task<QList<IngredientCostLine>> ProductCostService::costLines(QList<Consumption> lines, Product product)
{
    StockItemsCachedRepository& items = m_container.read(stockItemsCachedRepositoryProvider);
    QList<IngredientCostLine> costed;
    for (const Consumption& line : lines) {
        const std::optional<StockItem> item = co_await items.fetchOne(line.stockItemId);
        // The product goes along so that a line naming the product itself can fall back to its
        // cost price.
        const double unitCost = co_await unitCostOf(line.stockItemId, item, product);
        costed.append(IngredientCostLine{line.stockItemId, item ? item->name : line.stockItemId,
                                         RecipeResolver::grossQty(line), unitCost});
    }
    co_return costed;
}

QCoro::Task<std::optional<ProductCost>> ProductCostService::costOf(Product product)
{
    // Only the product's own lines decide this; recipes on its options are not looked at.
    if (product.consumes.isEmpty()) {
        if (!product.costPrice)
            co_return std::nullopt;
        co_return ProductCost{*product.costPrice, false, {}};
    }
    const QList<IngredientCostLine> lines = co_await costLines(product.consumes, product);
    double cost = 0.0;
    for (const IngredientCostLine& line : lines)
        cost += line.cost();
    co_return ProductCost{cost, true, lines};
}

std::optional<double> ProductCostService::marginPct(std::optional<double> price, std::optional<double> cost,
                                                    double taxRate)
{
    if (!price || *price == 0 || !cost)
        return std::nullopt;
    // The price includes tax, so tax comes off first. At price 5.50, rate 10 and cost 2, net is 5
    // and the margin (5 - 2) / 5 = 60%. Net is also the divisor, hence the check for zero.
    const double net = *price / (taxRate / 100 + 1);
    if (net == 0)
        return std::nullopt;
    return (net - *cost) / net * 100;
}

QCoro::Task<WhatIfBasis> CostWhatIfService::basisFor(QString itemId)
{
    QList<Product> products = co_await m_container.read(productsCachedRepositoryProvider).fetchProducts();
    co_return co_await basisFor(std::move(itemId), std::move(products));
}

QCoro::Task<WhatIfBasis> CostWhatIfService::basisFor(QString itemId, QList<Product> products)
{
    // A copy, so all products get the same rates even if the provider changes while this coroutine
    // is suspended.
    const TaxRates rates = m_container.read(taxRatesProvider);
    ProductCostService& costs = m_container.read(productCostServiceProvider);
    const double oldCost = co_await costs.unitCostOf(itemId);
    WhatIfBasis basis{.itemId = itemId, .oldCost = oldCost};
    // Each ingredient's unit cost is read once, however many recipes name it; a line that names
    // its own product may fall back to that product's cost price, so it is read per product.
    QHash<QString, double> unitCosts;
    for (const Product& product : products) {
        const double base = grossUse(product.consumes, itemId);
        if (base == 0)  // a sum that is not a number is not 0
            continue;
        double costNow = 0;
        for (const Consumption& line : product.consumes) {
            const bool own = line.stockItemId == product.id;
            auto known = unitCosts.constFind(line.stockItemId);
            double unitCost = 0;
            if (!own && known != unitCosts.constEnd()) {
                unitCost = *known;
            } else {
                unitCost = co_await costs.unitCostOf(line.stockItemId, std::nullopt, product);
                // A product's own line is not stored, or another recipe naming that product could
                // pick up a cost price meant for this one alone.
                if (!own)
                    unitCosts.insert(line.stockItemId, unitCost);
            }
            costNow += RecipeResolver::grossQty(line) * unitCost;
        }
        basis.uses.append(WhatIfBasis::Use{product, base, costNow, rates.forProduct(product.categoryId.value_or(QString()))});
    }
    co_return basis;
}

QList<WhatIfRow> WhatIfBasis::rowsAt(double cost) const
{
    QList<WhatIfRow> rows;
    rows.reserve(uses.size());
    for (const Use& use : uses) {
        WhatIfRow row{.product = use.product, .costNow = use.costNow};
        // Only the changed ingredient moves the cost. With a use of 20, an old cost of 0.05, a new
        // one of 0.07 and a cost now of 2.00, the cost after is 20 * 0.02 + 2.00 = 2.40.
        row.costAfter = use.base * (cost - oldCost) + row.costNow;
        row.marginNow = ProductCostService::marginPct(use.product.price, row.costNow, use.taxRate);
        row.marginAfter = ProductCostService::marginPct(use.product.price, row.costAfter, use.taxRate);
        // Solves the margin formula for the price and puts tax back on. For a 60% margin, a cost
        // after of 2.40 and a rate of 10, it is 2.40 / 0.4 * 1.1 = 6.60. A margin of 100, as with
        // a cost of 0, would divide by zero, so such rows get no price.
        if (row.marginNow && *row.marginNow < 100)
            row.priceToKeepMargin = row.costAfter / (1 - *row.marginNow / 100) * (use.taxRate / 100 + 1);
        rows.append(std::move(row));
    }
    const auto key = [](const WhatIfRow& row) {
        return row.marginAfter.value_or(std::numeric_limits<double>::infinity());
    };
    // Stable, so rows with equal margins keep the products' order.
    std::stable_sort(rows.begin(), rows.end(), [&](const WhatIfRow& a, const WhatIfRow& b) { return key(a) < key(b); });
    return rows;
}

QCoro::Task<QList<WhatIfRow>> CostWhatIfService::whatIf(QString itemId, double cost)
{
    const WhatIfBasis basis = co_await basisFor(std::move(itemId));
    co_return basis.rowsAt(cost);
}

QList<WhereUsed> CostWhatIfService::whereUsed(const QString& itemId, const QList<Product>& products)
{
    QList<WhereUsed> used;
    for (const Product& product : products) {
        const double own = grossUse(product.consumes, itemId);
        // A product can appear several times: once for its own recipe and once for each option
        // using the item, each with its own quantity.
        if (own > 0)
            used.append(WhereUsed{std::nullopt, product, own});
        walkOptions(used, product, product.options, itemId);
    }
    return used;
}

}  // namespace brelvo
