#pragma once

#include "core/feature_module.h"

namespace brelvo {

// Signing in's part of the application start: the frame of the signed-out pages. The staff
// state it keeps is the session's, which start-up keeps built itself.
// Hooks it fills: `overridePinPromptProvider` (core's permission guard asks its PIN dialog).
extern const FeatureModule authModule;

}  // namespace brelvo
