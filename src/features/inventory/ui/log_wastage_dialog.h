#pragma once

#include "common_widgets/alert_dialog.h"
#include "features/inventory/model/stock_item.h"
#include "features/products/model/product.h"

#include <optional>

namespace brelvo {

// Logs wastage of a product or a stock item. A stand-in until the stock screens are built: it
// names what it would log and offers only "Close".
class LogWastageDialog : public AlertDialog {
    Q_OBJECT
public:
    LogWastageDialog(std::optional<StockItem> stockItem, std::optional<Product> product, QWidget* parent);

    // What it would log: the stock item's name, else the product's.
    static QString subjectOf(const std::optional<StockItem>& stockItem, const std::optional<Product>& product);
};

}  // namespace brelvo
