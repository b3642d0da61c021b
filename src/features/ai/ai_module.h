#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The AI assistant's core: the one language-model provider and tool registry, kept for the
// application's life. Hooks it fills: none.
extern const FeatureModule aiModule;

}  // namespace brelvo
