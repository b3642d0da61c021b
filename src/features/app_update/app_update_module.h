#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The application's self-update: the update service, kept from start to exit, and its offer.
// Hooks it fills: `tillHooksProvider`'s `appUpdateBanner` (pos: the banner above the till).
extern const FeatureModule appUpdateModule;

}  // namespace brelvo
