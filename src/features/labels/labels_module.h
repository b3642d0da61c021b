#pragma once

#include "core/feature_module.h"

namespace brelvo {

// Shelf tickets and product labels: the labels screen.
// Hooks it fills: `makeFreeBarcodeProvider` and `openProductLabelsProvider` (products: the
// product form's "Make a barcode" and "Print labels"); `printTestLabelProvider` (print: the
// printer setup's test label); `openStockLabelsProvider` (inventory: a received delivery's
// "Print labels").
extern const FeatureModule labelsModule;

}  // namespace brelvo
