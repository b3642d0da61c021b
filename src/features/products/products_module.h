#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The products' part of the application start: the shops' local product lists (step 3), the
// refresh ticker (step 15) and the "product" entity type (step 17).
extern const FeatureModule productsModule;

}  // namespace brelvo
