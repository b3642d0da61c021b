#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The printing engine: the print setup's store, its entity types and its refresher. Hooks it
// fills: the customer screens' statements (`customerPrintHooksProvider`).
extern const FeatureModule printModule;

}  // namespace brelvo
