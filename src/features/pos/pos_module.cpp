#include "features/pos/pos_module.h"

namespace brelvo {

const FeatureModule posModule{};

}  // namespace brelvo
