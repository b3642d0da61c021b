/*
 * Binds the generic site record store to deliveries under a default store name; reading by site,
 * writing and removing all come from the base template.
 */
#pragma once

#include "features/inventory/data/site_record_store.h"
#include "features/inventory/model/purchase.h"

namespace brelvo {

// The device's deliveries, store "purchases".
class PurchasesLocalRepository : public SiteRecordStore<Purchase> {
public:
    static inline const StringStore defaultStore{QStringLiteral("purchases")};

    explicit PurchasesLocalRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : SiteRecordStore(database, std::move(store))
    {
    }
};

}  // namespace brelvo
