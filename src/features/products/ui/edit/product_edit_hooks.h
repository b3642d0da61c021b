#pragma once

// The screens of the features above the catalogue that the product form opens: the wastage
// dialog and the stock item picker of the stock screens, which the inventory module fills. Left
// empty they open nothing.

#include "base/di/provider.h"
#include "features/products/model/product.h"
#include "features/products/services/product_stock.h"

#include <QCoro/QCoroTask>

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

// Opens the stock item picker over `context`'s window on the account's stock items as loaded; a
// stock item made there is saved at once. The item picked or made, none when it was closed; a
// failed save goes to the handler of uncaught failures and the picker stays open.
using PickStockItem = std::function<QCoro::Task<std::optional<ProductStockItem>>(QWidget* context)>;
inline const Provider<PickStockItem> pickStockItemProvider{[](Ref&) {
    return PickStockItem([](QWidget*) -> QCoro::Task<std::optional<ProductStockItem>> { co_return std::nullopt; });
}};

}  // namespace brelvo
