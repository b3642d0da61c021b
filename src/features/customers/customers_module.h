#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The customer records' part of the application start: the account customers' local copy
// (step 3) and its refresher (step 28). The voucher-issue queue joins start-up's own
// registrations (step 19). Screens: the customers list, the profile editor (adding and editing)
// and the account page. Hooks it fills: none.
extern const FeatureModule customersModule;

}  // namespace brelvo
