#pragma once

#include "core/feature_module.h"

namespace brelvo {

// Food safety's part of the application start: the device stores of units and records (step 3)
// and, after "foodSafetyEntry" is registered in step 19, the filed records whose queued change
// was lost queued again (step 20, and on each change to another site); the build-with-AI chat and the site rules screens. The
// menu reads its forms due today through their provider. The scheduling screen, and its schedule
// editor for the form builder's "New schedule with this form". Hooks it fills: none.
extern const FeatureModule foodSafetyModule;

}  // namespace brelvo
