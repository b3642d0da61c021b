#pragma once

#include "core/feature_module.h"

namespace brelvo {

// Bookkeeping: the accounting page and the account code settings page.
extern const FeatureModule accountingModule;

}  // namespace brelvo
