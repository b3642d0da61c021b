#pragma once

#include "features/inventory/model/stock_item.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// A stock item found by one of its barcodes: its own (no pack) or one of its packs'.
struct StockBarcodeMatch {
    StockItem item;
    std::optional<QString> packId;

    bool operator==(const StockBarcodeMatch&) const = default;
};

// The account's stock items on this device. Stock is not kept here yet, so no item carries a
// barcode and every lookup finds none.
class StockItemsCachedRepository {
public:
    virtual ~StockItemsCachedRepository() = default;

    // The first item carrying the code, compared in lower case; none when no item does.
    virtual QCoro::Task<std::optional<StockBarcodeMatch>> fetchByBarcode(QString code)
    {
        Q_UNUSED(code);
        co_return std::nullopt;
    }
};

}  // namespace brelvo
