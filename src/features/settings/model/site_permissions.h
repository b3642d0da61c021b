#pragma once

#include "core/permissions/capability.h"
#include "features/settings/model/site.h"

namespace brelvo {

// The site's lowest level per capability, as its record holds them.
CapabilityRequirements siteCapabilityRequirements(const Site& site);

}  // namespace brelvo
