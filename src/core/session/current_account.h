#pragma once

#include "base/di/provider_container.h"

#include <QString>

#include <optional>

namespace brelvo {

// The current account: the session's, else the loaded current site's; watched, so a change of
// either builds the caller again. None while neither is known.
std::optional<QString> watchCurrentAccountId(Ref& ref);
// The same, read once outside a build.
std::optional<QString> readCurrentAccountId(ProviderContainer& container);

}  // namespace brelvo
