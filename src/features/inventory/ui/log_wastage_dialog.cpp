/*
 * Fills an alert dialog with a message naming the stock item or product, using subjectOf() while
 * the base class is being constructed.
 */
#include "features/inventory/ui/log_wastage_dialog.h"

namespace brelvo {

QString LogWastageDialog::subjectOf(const std::optional<StockItem>& stockItem, const std::optional<Product>& product)
{
    // An empty name counts as none: a nameless stock item with a product called "Milk" gives
    // "Milk".
    if (stockItem && !stockItem->name.isEmpty())
        return stockItem->name;
    if (product && !product->name.isEmpty())
        return product->name;
    return QStringLiteral("this item");
}

LogWastageDialog::LogWastageDialog(std::optional<StockItem> stockItem, std::optional<Product> product, QWidget* parent)
    : AlertDialog(QStringLiteral("Log wastage"),
                  QStringLiteral("Wastage of %1 is logged here once the stock screens are built.")
                      .arg(subjectOf(stockItem, product)),
                  std::nullopt, QStringLiteral("Close"), parent)
{
    setObjectName(QStringLiteral("log-wastage-dialog"));
}

}  // namespace brelvo
