#pragma once

// What prints by itself once a sale is paid, per register, read from the current site and print
// setup.

#include "core/di/provider_container.h"
#include "features/print/model/print_setup.h"

namespace brelvo {

// Every register of the current site that is not switched off, in site order; empty without a
// loaded site.
WhenPaidByRegister whenPaidNow(ProviderContainer& container);

}  // namespace brelvo
