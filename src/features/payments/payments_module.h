#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The payment page and how the payment screens move between pages.
extern const FeatureModule paymentsModule;

}  // namespace brelvo
