#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The tables' part of the application start: nothing yet, the floor plans are not built.
extern const FeatureModule tablesModule;

}  // namespace brelvo
