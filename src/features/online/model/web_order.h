#pragma once

// The order the web storefront shows categories and products in, kept apart from the till's.

#include "features/products/model/product.h"
#include "features/settings/model/category.h"

#include <QList>
#include <QString>

namespace brelvo {

// The trimmed web name when there is one, else the name.
QString webDisplayName(const Product& product);

// By online position, else till position; those with neither after the rest; ties and the
// unplaced by name, compared by character codes.
QList<Category> webOrderedCategories(QList<Category> categories);
// By online position, the unplaced after the rest; ties and the unplaced by display name.
QList<Product> webOrderedProducts(QList<Product> products);

}  // namespace brelvo
