#pragma once

// The online card payments settings of a site.

#include "base/di/future_provider.h"
#include "base/di/provider_family.h"
#include "features/online/model/pay_config.h"

#include <QString>

#include <optional>

namespace brelvo {

// A site's settings item, none for an empty site id or a shop that never connected. Screens
// invalidate the site's entry after each change.
extern const FutureProviderFamily<std::optional<PayConfig>, QString> sitePayConfigProvider;

}  // namespace brelvo
