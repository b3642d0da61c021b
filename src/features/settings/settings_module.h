#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The settings' part of the application start: the device-local settings store.
extern const FeatureModule settingsModule;

}  // namespace brelvo
