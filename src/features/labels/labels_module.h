#pragma once

#include "core/feature_module.h"

namespace brelvo {

// Shelf tickets and product labels: the labels screen. Hooks it fills: none.
extern const FeatureModule labelsModule;

}  // namespace brelvo
