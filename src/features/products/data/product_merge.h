#pragma once

#include "features/products/model/product.h"

#include <functional>
#include <optional>

namespace brelvo {

// A shared product as one shop sees it: its price, category, listing, web photos and, when the
// shop has its own, recipe come from that shop's entry. None when the shop does not carry it.
std::optional<Product> foldForSite(const QString& siteId, const Product& shared);

// The shop's own rows, then the shared rows it carries that it has no own row for, ordered by
// category id as text (no category sorts as the empty text). `onBoth` hears each id found on
// both sides, where the shop's own row wins.
QList<Product> mergeForSite(const QString& siteId, const QList<Product>& own, const QList<Product>& shared,
                            const std::function<void(const QString& productId)>& onBoth = {});

void sortByCategory(QList<Product>& products);

// The products in `categories` (when given and not empty) whose lower-cased name contains the
// lower-cased query (when it is not blank); the whole list when neither applies.
QList<Product> filterProducts(const QList<Product>& products, const std::optional<QStringList>& categories,
                              const std::optional<QString>& query);

}  // namespace brelvo
