#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The audit trail's part of the application start: nothing yet, since it has no screens and queues
// no records of its own.
extern const FeatureModule auditModule;

}  // namespace brelvo
