#pragma once

// The online card payments settings of a site.

#include "base/di/future_provider.h"
#include "base/di/provider_family.h"
#include "features/online/model/pay_config.h"

#include <QString>

#include <optional>

namespace brelvo {

// A site's settings, none for an empty site id. None are read yet: every site has none until
// the settings are kept.
inline const FutureProviderFamily<std::optional<PayConfig>, QString> sitePayConfigProvider{
    AutoDispose, [](Ref&, const QString&) -> QCoro::Task<std::optional<PayConfig>> { co_return std::nullopt; }};

}  // namespace brelvo
