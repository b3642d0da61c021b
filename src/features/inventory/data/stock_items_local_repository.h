#pragma once

#include "features/inventory/data/account_records_store.h"
#include "features/inventory/model/stock_item.h"

namespace brelvo {

// The device's copy of the account's stock items, store "stock_items".
class StockItemsLocalRepository : public AccountRecordStore<StockItem> {
public:
    static inline const StringStore defaultStore{QStringLiteral("stock_items")};

    explicit StockItemsLocalRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : AccountRecordStore(database, std::move(store))
    {
    }
};

}  // namespace brelvo
