#include "features/roster/roster_module.h"

namespace brelvo {

// Shifts live only in the cloud table: nothing is opened at start-up, kept alive or queued.
const FeatureModule rosterModule{};

}  // namespace brelvo
