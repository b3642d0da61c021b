#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The settings' part of the application start: the staff list cache and the device-local
// settings store; its screens are not built.
extern const FeatureModule settingsModule;

}  // namespace brelvo
