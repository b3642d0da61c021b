#pragma once

#include "core/permissions/capability.h"
#include "features/settings/model/site.h"

namespace brelvo {

// The site's lowest level per capability, from the item's "perms" map of stored codes; an entry
// whose capability or level code names nothing is dropped.
CapabilityRequirements siteCapabilityRequirements(const Site& site);

}  // namespace brelvo
