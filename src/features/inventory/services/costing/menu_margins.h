#pragma once

// What the shop makes on each product with a recipe, lowest margin first, and the figures the
// margins screen lays over them: the landed cost with freight, and the price that keeps a margin
// after an ingredient's cost moves, rounded to ten cents.

#include "base/di/future_provider.h"
#include "features/inventory/model/freight_rate.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/products/model/product.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

class CurrencyFormatter;
class TaxRates;

struct MarginLine {
    std::optional<double> cost;  // without tax
    std::optional<double> marginPct;
    Product product;

    bool operator==(const MarginLine&) const = default;
};

// Recipe lines of its own, or on any option at any depth.
bool hasRecipe(const Product& product);

// The products with a recipe, costed one after another, lowest margin first (none last).
QCoro::Task<QList<MarginLine>> productMargins(Ref& ref);
inline const FutureProvider<QList<MarginLine>> productMarginsFutureProvider{AutoDispose, &productMargins};

// The price that keeps the margin, to the nearest ten cents; none when there is none above zero
// or the product's price already keeps it (within half a cent).
std::optional<double> suggestedPrice(const WhatIfRow& row);

// "+ $0.40 freight (10.0%) = $4.40 landed (estimate for pricing, not in stock value)", or none
// without a cost or a freight share.
std::optional<QString> landedLine(std::optional<double> cost, const FreightRate& rate, const CurrencyFormatter& money);
// "48% landed", or none.
std::optional<QString> landedMargin(const MarginLine& line, const FreightRate& rate, const TaxRates& rates);

}  // namespace brelvo
