#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The products' part of the application start: nothing yet, the feature holds value types only.
extern const FeatureModule productsModule;

}  // namespace brelvo
