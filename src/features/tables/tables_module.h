#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The tables' part of the application start: the device's copy of the floor plans over the main
// store, how the table flow reaches the tables view, the tables view, the floor plans settings
// screen and the floor-plan editor over it.
// Hooks it fills: its own `tablesNavigationProvider` with the app's router.
extern const FeatureModule tablesModule;

}  // namespace brelvo
