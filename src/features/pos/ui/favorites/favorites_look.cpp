/*
 * Matches the stored favourite ids against the loaded products and edits the dialog's copy of the
 * ids. Ids that match no product stay in the list unseen, so a position among the shown ids and a
 * position in the full list are different numbers.
 */
#include "features/pos/ui/favorites/favorites_look.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace brelvo {

QList<Product> favoriteProducts(const QStringList& ids, const QList<Product>& products)
{
    QHash<QString, const Product*> byId;
    for (const Product& product : products)
        byId.insert(product.id, &product);
    QList<Product> shown;
    for (const QString& id : ids)
        if (const Product* product = byId.value(id))
            shown.append(*product);
    return shown;
}

std::optional<Category> favoriteCategory(const Product& product, const QList<Category>& categories)
{
    if (!product.categoryId)
        return std::nullopt;
    for (const Category& category : categories)
        if (category.id == *product.categoryId)
            return category;
    return std::nullopt;
}

// With a, x, b, c stored and x hidden, moving shown row 2 to 0 gives c, x, a, b.
void FavoritesWorkingList::moveShown(const QStringList& shownIds, int from, int to)
{
    if (from < 0 || from >= shownIds.size() || to < 0 || to >= shownIds.size() || from == to)
        return;
    QStringList reordered = shownIds;
    reordered.move(from, to);
    // The shown ids take the places shown ids held, in their new order.
    const QSet<QString> shown(shownIds.begin(), shownIds.end());
    qsizetype next = 0;
    for (QString& id : m_ids)
        if (shown.contains(id) && next < reordered.size())
            id = reordered[next++];
}

qsizetype FavoritesWorkingList::remove(const QString& id)
{
    const qsizetype at = m_ids.indexOf(id);
    if (at >= 0)
        m_ids.removeAt(at);
    return at;
}

void FavoritesWorkingList::restore(const QString& id, qsizetype at)
{
    if (at < 0)
        return;
    // The list may have shrunk since the removal, so a place past the end becomes the end.
    m_ids.insert(std::min(at, m_ids.size()), id);
}

}  // namespace brelvo
