#pragma once

// What the product form's "Ingredients" section shows, from the form's recipe and options, the
// stock items read and the latest cost: the recipe rows (the product's own, then each option's,
// options at any depth before their children), whether the product is sold as it is, the
// section's summary line and the cost readout under the rows.

#include "core/stock_money.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/products/model/product.h"
#include "utils/currency_formatter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace brelvo {

// One recipe row: its key, the option it belongs to and its place in that option's lines.
struct IngredientRow {
    QString rowId;                    // the item's id, or option id + ":" + item id
    std::optional<QString> optionId;  // none: the product's own recipe
    int position = 0;
    Consumption line;

    bool operator==(const IngredientRow&) const = default;
};

struct IngredientsSectionFacts {
    Product product;  // the form's live copy, as costed
    QList<Consumption> consumes;
    QList<ProductOption> options;
    QList<StockItem> items;
    std::optional<ProductCost> cost;
    StockMoney money;
    double taxRate = 0;  // the product's, for its margin
};

struct IngredientsSectionView {
    bool soldAsItself = false;  // its one line is its own stock item
    QList<IngredientRow> rows;
    bool hasLines = false;  // of its own recipe
    QString summary;        // "2 ingredients · cost $1.20 · 64%", "Sold as it is", "None"
    bool readoutShown = false;
    QString readout;  // "Cost $1.20 excl. GST · Price $4.50 · Margin 64%"

    bool operator==(const IngredientsSectionView&) const = default;
};

// The options at any depth, each before its children.
inline QList<const ProductOption*> flatOptionsOf(const QList<ProductOption>& options)
{
    QList<const ProductOption*> flat;
    std::function<void(const QList<ProductOption>&)> walk = [&](const QList<ProductOption>& level) {
        for (const ProductOption& option : level) {
            flat.append(&option);
            walk(option.options);
        }
    };
    walk(options);
    return flat;
}

// The nearest whole number, halves away from zero.
inline QString roundedPercent(double value)
{
    return QString::number(static_cast<long long>(std::round(value))) + QLatin1Char('%');
}

inline IngredientsSectionView ingredientsSectionViewOf(const IngredientsSectionFacts& facts)
{
    IngredientsSectionView view;
    view.soldAsItself = facts.consumes.size() == 1 && facts.consumes.front().stockItemId == facts.product.id;
    const QList<Consumption> shown = view.soldAsItself ? QList<Consumption>{} : facts.consumes;
    view.hasLines = !shown.isEmpty();
    for (int i = 0; i < shown.size(); ++i)
        view.rows.append({shown[i].stockItemId, std::nullopt, i, shown[i]});
    for (const ProductOption* option : flatOptionsOf(facts.options))
        for (int i = 0; i < option->consumes.size(); ++i)
            view.rows.append(
                {option->id + QLatin1Char(':') + option->consumes[i].stockItemId, option->id, i, option->consumes[i]});

    // The cost as the shop reads it: each line on or off tax at its item's rate.
    double shownCost = 0;
    std::optional<double> margin;
    if (facts.cost) {
        for (const IngredientCostLine& line : facts.cost->lines) {
            const auto item = std::find_if(facts.items.begin(), facts.items.end(),
                                           [&](const StockItem& held) { return held.id == line.itemId; });
            shownCost += (item != facts.items.end() ? facts.money.forItem(item->taxRate) : facts.money)
                             .show(line.quantity * line.unitCost);
        }
        margin = ProductCostService::marginPct(facts.product.price, facts.cost->cost, facts.taxRate);
    }
    const CurrencyFormatter money;
    const qsizetype n = facts.consumes.size();
    if (view.soldAsItself) {
        view.summary = QStringLiteral("Sold as it is");
    } else if (n == 0) {
        view.summary = QStringLiteral("None");
    } else {
        view.summary = n == 1 ? QStringLiteral("1 ingredient") : QString::number(n) + QStringLiteral(" ingredients");
        if (facts.cost && facts.cost->fromRecipe) {
            view.summary += QStringLiteral(" \u00b7 cost ") + money.format(shownCost);
            if (margin)
                view.summary += QStringLiteral(" \u00b7 ") + roundedPercent(*margin);
        }
    }
    view.readoutShown = !view.soldAsItself && facts.cost && facts.cost->fromRecipe;
    if (view.readoutShown) {
        QStringList parts{QStringLiteral("Cost ") + money.format(shownCost) + QLatin1Char(' ') + facts.money.suffix()};
        if (facts.product.price && *facts.product.price != 0)
            parts << QStringLiteral("Price ") + money.format(*facts.product.price);
        if (margin)
            parts << QStringLiteral("Margin ") + roundedPercent(*margin);
        view.readout = parts.join(QStringLiteral(" \u00b7 "));
    }
    return view;
}

}  // namespace brelvo
