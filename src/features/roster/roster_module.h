#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The week's roster: shifts in the cloud table, automatic fill, demand from past sales.
extern const FeatureModule rosterModule;

}  // namespace brelvo
