#pragma once

#include "core/feature_module.h"

namespace brelvo {

// Signing in and the staff on the till: keeps the current staff member's record built.
extern const FeatureModule authModule;

}  // namespace brelvo
