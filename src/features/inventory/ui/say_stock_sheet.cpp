#include "features/inventory/ui/say_stock_sheet.h"

namespace brelvo {

// Stand-in until the count screens bring the sheet: it closes at once without lines.
QCoro::Task<std::optional<QList<SpokenStock>>> showSayStockSheet(ProviderContainer&, QWidget*, QList<StockItem>, bool,
                                                                 QHash<QString, double>)
{
    co_return std::nullopt;
}

}  // namespace brelvo
