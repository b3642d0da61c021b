#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The printing engine: the print setup's store, its entity types and its refresher. Hooks it
// fills: none.
extern const FeatureModule printModule;

}  // namespace brelvo
