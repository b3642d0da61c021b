/*
 * Returns a copy of the site's capability requirements, filling in no defaults.
 */
#include "features/settings/model/site_permissions.h"

namespace brelvo {

CapabilityRequirements siteCapabilityRequirements(const Site& site) { return site.capabilityRequirements; }

}  // namespace brelvo
