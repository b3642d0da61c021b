#include "features/food_safety/food_safety_module.h"

namespace brelvo {

const FeatureModule foodSafetyModule{};

}  // namespace brelvo
