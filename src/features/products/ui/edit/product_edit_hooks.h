#pragma once

// The screens of the features above the catalogue that the product form opens: the wastage
// dialog of the stock screens, which the inventory module fills. Left empty it opens nothing.

#include "base/di/provider.h"
#include "features/products/model/product.h"
#include "features/products/services/product_stock.h"

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

// Opens the dialog that logs wastage of the product or its stock item, over `context`'s window;
// either may be none. The form uses no answer from it.
using OpenLogWastage =
    std::function<void(QWidget* context, std::optional<ProductStockItem> stockItem, std::optional<Product> product)>;
inline const Provider<OpenLogWastage> logWastageDialogProvider{
    [](Ref&) { return OpenLogWastage([](QWidget*, std::optional<ProductStockItem>, std::optional<Product>) {}); }};

}  // namespace brelvo
