/*
 * Binds the shared site record store to stocktakes, passing the base the database and a store name
 * that callers can replace through the constructor's second argument.
 */
#pragma once

#include "features/inventory/data/site_record_store.h"
#include "features/inventory/model/count_session.h"

namespace brelvo {

// The device's stocktakes, store "stock_counts".
class CountSessionsLocalRepository : public SiteRecordStore<CountSession> {
public:
    static inline const StringStore defaultStore{QStringLiteral("stock_counts")};

    explicit CountSessionsLocalRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : SiteRecordStore(database, std::move(store))
    {
    }
};

}  // namespace brelvo
