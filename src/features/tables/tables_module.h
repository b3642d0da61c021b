#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The tables' part of the application start: how the table flow reaches the tables view.
extern const FeatureModule tablesModule;

}  // namespace brelvo
