#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The products' part of the application start: the shops' local product lists, opened at step 3.
extern const FeatureModule productsModule;

}  // namespace brelvo
