#include "features/products/products_module.h"

namespace brelvo {

const FeatureModule productsModule{};

}  // namespace brelvo
