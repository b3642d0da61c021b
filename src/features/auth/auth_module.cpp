#include "features/auth/auth_module.h"

namespace brelvo {

const FeatureModule authModule{};

}  // namespace brelvo
