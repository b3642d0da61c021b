/*
 * Costs each product that has a recipe, ranks the products by margin, and turns a cost or a
 * what-if row into the figures shown beside them. productMargins() gathers the site, tax rates and
 * products, then asks the cost service for one product at a time. The functions after it read
 * nothing: they work only from the values passed in and return none when there is nothing to show.
 */
#include "features/inventory/services/costing/menu_margins.h"

#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/tax_providers.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/currency_formatter.h"

#include <cmath>
#include <limits>

namespace brelvo {

namespace {

bool optionsHaveRecipe(const QList<ProductOption>& options)
{
    for (const ProductOption& option : options)
        if (!option.consumes.isEmpty() || optionsHaveRecipe(option.options))
            return true;
    return false;
}

}  // namespace

bool hasRecipe(const Product& product)
{
    return !product.consumes.isEmpty() || optionsHaveRecipe(product.options);
}

QCoro::Task<QList<MarginLine>> productMargins(Ref& ref)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    // Watched only to depend on it; the value is dropped.
    ref.watch(productsCacheUpdateNotifierProvider);
    const TaxRates rates = ref.watch(taxRatesProvider);
    ProductCostService& costs = ref.watch(productCostServiceProvider);
    if (!siteId)
        co_return QList<MarginLine>{};
    const QList<Product> products = co_await ref.watch(productsCachedRepositoryProvider).fetchProducts();
    QList<MarginLine> lines;
    for (const Product& product : products) {
        if (!hasRecipe(product))
            continue;
        // costOf() looks at the product's own recipe only. A product whose recipe lines are all on
        // its options passes hasRecipe() but is costed at its own cost price, or has no cost and
        // so no margin.
        const std::optional<ProductCost> cost = co_await costs.costOf(product);
        const std::optional<double> costValue = cost ? std::optional(cost->cost) : std::nullopt;
        const double rate = rates.forProduct(product.categoryId.value_or(QString()));
        lines.append(MarginLine{costValue, ProductCostService::marginPct(product.price, costValue, rate), product});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const MarginLine& a, const MarginLine& b) {
        // A missing margin compares as infinity, which puts it after every real one.
        const double inf = std::numeric_limits<double>::infinity();
        return a.marginPct.value_or(inf) < b.marginPct.value_or(inf);
    });
    co_return lines;
}

std::optional<double> suggestedPrice(const WhatIfRow& row)
{
    if (!row.priceToKeepMargin || *row.priceToKeepMargin <= 0)
        return std::nullopt;
    // 6.63 becomes 66.3, rounds to 66 and gives 6.60. A price of 0.04 rounds to 0, hence the
    // second check for zero.
    const double rounded = std::round(*row.priceToKeepMargin * 10) / 10;
    if (rounded <= 0)
        return std::nullopt;
    if (!row.product.price || std::abs(*row.product.price - rounded) >= 0.005)
        return rounded;
    return std::nullopt;
}

std::optional<QString> landedLine(std::optional<double> cost, const FreightRate& rate, const CurrencyFormatter& money)
{
    const std::optional<double> percent = rate.percent();
    if (!cost || !percent || *percent <= 0)
        return std::nullopt;
    const double landed = rate.landed(*cost);
    return QStringLiteral("+ ") + money.format(landed - *cost) + QStringLiteral(" freight (")
           + QString::number(*percent, 'f', 1) + QStringLiteral("%) = ") + money.format(landed)
           + QStringLiteral(" landed (estimate for pricing, not in stock value)");
}

std::optional<QString> landedMargin(const MarginLine& line, const FreightRate& rate, const TaxRates& rates)
{
    // Goods above zero are enough here; a percent of zero, which landedLine() turns away, is not
    // tested.
    if (!line.cost || rate.goods <= 0)
        return std::nullopt;
    const std::optional<double> margin = ProductCostService::marginPct(
        line.product.price, rate.landed(*line.cost), rates.forProduct(line.product.categoryId.value_or(QString())));
    if (!margin)
        return std::nullopt;
    // Rounds to a whole percent, halves away from zero: 47.5 reads "48% landed".
    return QString::number(std::llround(*margin)) + QStringLiteral("% landed");
}

}  // namespace brelvo
