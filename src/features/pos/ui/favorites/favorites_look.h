#pragma once

// The device's favourites as the till's panels show them, without widgets.

#include "features/products/model/product.h"
#include "features/settings/model/category.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <optional>

namespace brelvo {

// The favourites' star colour, the same everywhere.
inline const QColor kFavoriteStarAmber{0xFF, 0xB3, 0x00};

// The favourites that match a product, in stored order; an id that matches none shows nowhere.
QList<Product> favoriteProducts(const QStringList& ids, const QList<Product>& products);

// A product's category among the site's, found by id.
std::optional<Category> favoriteCategory(const Product& product, const QList<Category>& categories);

// The management dialog's copy of the list. Rows show only the ids that match a product; a move
// of rows keeps every hidden id where it was.
class FavoritesWorkingList {
public:
    explicit FavoritesWorkingList(QStringList ids = {}) : m_ids(std::move(ids)) {}
    const QStringList& ids() const { return m_ids; }

    // The row at `from` among the shown ids lands at `to` (both positions among the shown ids).
    void moveShown(const QStringList& shownIds, int from, int to);
    // Takes the id out; gives the place it held, for `restore`.
    qsizetype remove(const QString& id);
    void restore(const QString& id, qsizetype at);

private:
    QStringList m_ids;
};

}  // namespace brelvo
