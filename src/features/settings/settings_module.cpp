#include "features/settings/settings_module.h"

namespace brelvo {

const FeatureModule settingsModule{};

}  // namespace brelvo
