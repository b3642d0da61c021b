#pragma once

#include "features/inventory/data/account_records_store.h"
#include "features/inventory/model/supplier.h"

namespace brelvo {

// The device's copy of the account's suppliers, store "suppliers".
class SuppliersLocalRepository : public AccountRecordStore<Supplier> {
public:
    static inline const StringStore defaultStore{QStringLiteral("suppliers")};

    explicit SuppliersLocalRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : AccountRecordStore(database, std::move(store))
    {
    }
};

}  // namespace brelvo
