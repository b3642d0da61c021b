#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The products' part of the application start: the shops' local product lists (step 3), the
// refresh ticker (step 15), the "product" entity type (step 17), the catalogue screen and the
// product form's screen.
// Hooks it fills: `storedPhotoReadProvider` (common widgets: pictures read stored photos through
// the product media service).
extern const FeatureModule productsModule;

}  // namespace brelvo
