#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The audit viewer with the debug log over it, and the sink for critical sync alerts, kept for
// the life of the application.
extern const FeatureModule notificationsModule;

}  // namespace brelvo
