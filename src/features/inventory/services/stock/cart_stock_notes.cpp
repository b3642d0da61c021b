/*
 * Works out a cart's low-stock notes in two passes. The first picks, for each stock item, the one
 * cart line that will carry its note; the second checks the item at the site and leaves the
 * wording to note. An item gets no note when it is unknown, untracked at the site or without a
 * reorder point there.
 */
#include "features/inventory/services/stock/cart_stock_notes.h"

#include "features/inventory/services/costing/recipe_resolver.h"

#include <QList>

#include <cmath>
#include <utility>

namespace brelvo {

QHash<QString, CartStockNote> CartStockNotes::forCart(const Cart& cart, const QHash<QString, StockItem>& itemsById,
                                                      const QHash<QString, double>& onHandById,
                                                      const QHash<QString, Product>& productsById,
                                                      const QString& siteId)
{
    // Item id to the line that carries its note: the last line selling it.
    QList<std::pair<QString, QString>> noted;
    for (const CartItem& line : cart.items) {
        if (!RecipeResolver::consumes(line))
            continue;
        const auto product = productsById.constFind(*line.productId);
        if (product == productsById.constEnd() || !RecipeResolver::isSelfLine(*product))
            continue;
        // A line sold in a size draws on the size's own stock item, which shares the variant's id.
        const QString itemId = line.variantId.value_or(product->id);
        if (!line.id)
            continue;
        // An earlier line of the same item gives way, so an item sold on lines A and B is noted on
        // B alone. A line without an id was skipped above and displaces nothing.
        noted.removeIf([&](const auto& entry) { return entry.first == itemId; });
        noted.append({itemId, *line.id});
    }
    QHash<QString, CartStockNote> notes;
    if (noted.isEmpty())
        return notes;
    const bool open = !cart.shouldLock();
    const StockUse inCart = open ? RecipeResolver::resolve(cart, productsById) : StockUse();
    for (const auto& [itemId, lineId] : noted) {
        const auto item = itemsById.constFind(itemId);
        if (item == itemsById.constEnd() || !item->trackedAt(siteId))
            continue;
        const auto settings = item->siteSettings.constFind(siteId);
        if (settings == item->siteSettings.constEnd() || !settings->reorderPoint)
            continue;
        // The whole cart's use counts, not just this line's: 4 on hand with 1 in an open cart
        // leaves 3. An item missing from the on-hand figures counts as 0.
        const double left = onHandById.value(itemId, 0) - inCart.value(itemId);
        if (const std::optional<CartStockNote> found = note(*item, open, left, *settings->reorderPoint))
            notes.insert(lineId, *found);
    }
    return notes;
}

std::optional<CartStockNote> CartStockNotes::note(const StockItem& item, bool open, double left, double reorderPoint)
{
    if (left > reorderPoint + kStockTolerance)
        return std::nullopt;
    if (left < -kStockTolerance)
        return CartStockNote{QStringLiteral("none left"), true};
    if (std::abs(left) > kStockTolerance)
        return CartStockNote{Units::format(item.baseUnit, left, item.displayUnit) + QStringLiteral(" left"), false};
    // Here left is zero within the tolerance. With 2 on hand and 2 in an open cart, an item
    // counted in each reads "last one"; a locked cart or another base unit reads "none left".
    const bool lastOne = open && item.baseUnit == BaseUnit::each;
    return CartStockNote{lastOne ? QStringLiteral("last one") : QStringLiteral("none left"), true};
}

}  // namespace brelvo
