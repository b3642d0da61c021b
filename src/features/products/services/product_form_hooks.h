#pragma once

// What the product form uses of the features above the catalogue, each filled by that feature's
// module: the till's favourites (pos), the free in-store barcodes and the labels screen
// (labels). Each plain default works without them: no favourites, no barcode, no labels.

#include "base/di/async_value.h"
#include "base/di/provider.h"
#include "features/products/model/product.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

// The till's favourite product ids, loading while they are read.
inline const Provider<AsyncValue<QStringList>> productFavoritesProvider{
    [](Ref&) { return AsyncValue<QStringList>::data({}); }};

// Takes the product off the favourites when it is there, else adds it; stored at once.
using ToggleFavoriteProduct = std::function<QCoro::Task<void>(QString productId)>;
inline const Provider<ToggleFavoriteProduct> toggleFavoriteProductProvider{[](Ref&) {
    return ToggleFavoriteProduct([](QString) -> QCoro::Task<void> { co_return; });
}};

// A free in-store EAN-13 code that is not in `avoid` and that no product or stock item carries.
using MakeFreeBarcode = std::function<QCoro::Task<QString>(QSet<QString> avoid)>;
QCoro::Task<QString> noFreeBarcode(QSet<QString> avoid);
inline const Provider<MakeFreeBarcode> makeFreeBarcodeProvider{[](Ref&) { return MakeFreeBarcode(&noFreeBarcode); }};

// Opens the labels screen over the current one with the shelf tickets of the products.
using OpenProductLabels = std::function<void(QList<Product> products)>;
inline const Provider<OpenProductLabels> openProductLabelsProvider{
    [](Ref&) { return OpenProductLabels([](QList<Product>) {}); }};

}  // namespace brelvo
