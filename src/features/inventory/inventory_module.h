#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The inventory's part of the application start: the stores "stock_items", "stock_summaries"
// and "inventory_meta" (step 6) and the entity types "stockItem" and "stockMovement" (step 17).
// At step 28 it finishes the sale postings a crash or a failure cut short, whenever a site
// becomes current.
// Hooks it fills: `productStockProvider` and `logWastageDialogProvider` (products: the product
// form's stock and its wastage dialog).
extern const FeatureModule inventoryModule;

}  // namespace brelvo
