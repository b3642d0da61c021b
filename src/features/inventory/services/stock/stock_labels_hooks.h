#pragma once

// The labels screen for a delivery's goods, filled by the labels feature.

#include "base/di/provider.h"
#include "features/products/model/product.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace brelvo {

// Opens the labels screen with a ticket for each distinct stock item that a product sells as it
// comes; false, and nothing opened, when none is.
using OpenStockLabels = std::function<bool(QStringList stockItemIds, QList<Product> products)>;
inline const Provider<OpenStockLabels> openStockLabelsProvider{
    [](Ref&) { return OpenStockLabels([](QStringList, QList<Product>) { return false; }); }};

}  // namespace brelvo
