/*
 * Works out how many base units of each stock item a cart uses up, by walking the recipes of its
 * products and chosen options. RecipeResolver::resolve picks the cart lines that consume,
 * resolveLine expands one line into a StockUse, and resolve then sums those. StockUse searches a
 * plain list, which keeps first-met order. It relies on add and set never making a second entry
 * for an id, since value stops at the first match.
 */
#include "features/inventory/services/costing/recipe_resolver.h"

#include <algorithm>
#include <cmath>

namespace brelvo {

void StockUse::add(const QString& itemId, double qty)
{
    for (auto& [id, total] : m_entries) {
        if (id == itemId) {
            total += qty;
            return;
        }
    }
    m_entries.append({itemId, qty});
}

void StockUse::set(const QString& itemId, double qty)
{
    for (auto& [id, total] : m_entries) {
        if (id == itemId) {
            total = qty;
            return;
        }
    }
    m_entries.append({itemId, qty});
}

double StockUse::value(const QString& itemId) const
{
    for (const auto& [id, total] : m_entries)
        if (id == itemId)
            return total;
    return 0;
}

bool StockUse::contains(const QString& itemId) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const auto& entry) { return entry.first == itemId; });
}

void StockUse::remove(const QString& itemId)
{
    m_entries.removeIf([&](const auto& entry) { return entry.first == itemId; });
}

void StockUse::dropZeros()
{
    m_entries.removeIf([](const auto& entry) { return entry.second == 0; });
}

void StockUse::dropBelow(double tolerance)
{
    m_entries.removeIf([tolerance](const auto& entry) { return std::abs(entry.second) < tolerance; });
}

QStringList StockUse::ids() const
{
    QStringList ids;
    for (const auto& entry : m_entries)
        ids.append(entry.first);
    return ids;
}

QJsonObject StockUse::toJson() const
{
    QJsonObject json;
    for (const auto& [id, total] : m_entries)
        json.insert(id, total);
    return json;
}

StockUse StockUse::fromJson(const QJsonObject& json)
{
    // QJsonObject keeps its keys sorted, so entries come back in key order rather than first-met
    // order; operator== compares order as well.
    StockUse use;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it)
        if (it.value().isDouble())
            use.set(it.key(), it.value().toDouble());
    return use;
}

namespace {

// With qtyBase 200, yieldPct 80 and q 3, grossQty gives 200 * 100 / 80 = 250 and the item gains
// 750. Lines without a stock item id add nothing.
void addLines(StockUse& use, const QList<Consumption>& lines, double q)
{
    for (const Consumption& line : lines)
        if (!line.stockItemId.isEmpty())
            use.add(line.stockItemId, RecipeResolver::grossQty(line) * q);
}

void collectOptions(QHash<QString, ProductOption>& into, const QList<ProductOption>& options)
{
    for (const ProductOption& option : options) {
        // The parent goes in before its children and insert overwrites, so a nested option with
        // its parent's id wins.
        into.insert(option.id, option);
        collectOptions(into, option.options);
    }
}

}  // namespace

StockUse RecipeResolver::resolveLine(const CartItem& line, const Product& product)
{
    const double q = line.quantity.value_or(1);
    StockUse use;
    // A variant of a self line draws on the variant's own stock id, with the quantity the
    // product's single recipe line gives.
    if (line.variantId && isSelfLine(product))
        use.add(*line.variantId, grossQty(product.consumes.front()) * q);
    else
        addLines(use, product.consumes, q);
    if (!line.options.isEmpty()) {
        const QHash<QString, ProductOption> byId = optionsById(product.options);
        for (const CartItemOption& chosen : line.options) {
            // A chosen option without an id, or with one the product's tree does not hold,
            // consumes nothing; the rest of the line still counts.
            if (!chosen.id)
                continue;
            const auto found = byId.constFind(*chosen.id);
            if (found != byId.constEnd())
                addLines(use, found->consumes, q);
        }
    }
    return use;
}

QHash<QString, ProductOption> RecipeResolver::optionsById(const QList<ProductOption>& options)
{
    QHash<QString, ProductOption> byId;
    collectOptions(byId, options);
    return byId;
}

StockUse RecipeResolver::resolve(const Cart& cart, const QHash<QString, Product>& products)
{
    StockUse total;
    for (const CartItem& line : cart.items) {
        if (!consumes(line))
            continue;
        const auto product = products.constFind(*line.productId);
        if (product == products.constEnd())
            continue;
        // Named: the range's list belongs to it and would go with a temporary.
        const StockUse used = resolveLine(line, *product);
        for (const auto& [id, qty] : used.entries())
            total.add(id, qty);
    }
    // Runs after the last line, so +2 and -2 from different lines can cancel first. The test is
    // exact: a rounding remainder stays.
    total.dropZeros();
    return total;
}

}  // namespace brelvo
