#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The online area's part of the application start: the visits and orders dashboard and the
// online store setup screen.
extern const FeatureModule onlineModule;

}  // namespace brelvo
