/*
 * Defines a feature module that adds no overrides or screens.
 */
#include "features/audit/audit_module.h"

namespace brelvo {

const FeatureModule auditModule{};

}  // namespace brelvo
