#include "features/tables/tables_module.h"

namespace brelvo {

const FeatureModule tablesModule{};

}  // namespace brelvo
