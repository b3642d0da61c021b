#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The inventory's part of the application start: the stores "stock_items", "suppliers",
// "stock_summaries", "inventory_meta", "stock_counts" and "purchases" (step 6), the entity types
// "stockItem", "supplier", "stockMovement", "purchase" and "countSession" (step 17) and the
// deliveries' and stocktakes' leftovers (step 18).
// At step 28 it finishes the sale postings a crash or a failure cut short, whenever a site
// becomes current.
// Hooks it fills: `productStockProvider`, `logWastageDialogProvider` and `pickStockItemProvider`
// (products: the product form's stock, its wastage dialog and its stock item picker) and
// `watchCatalogueStockProvider` (products: the catalogue rows' stock figures), and
// `attachmentPickerProvider` and `photoCameraProvider` (food safety: the desktop's file chooser and
// the device's camera for certificates).
extern const FeatureModule inventoryModule;

}  // namespace brelvo
