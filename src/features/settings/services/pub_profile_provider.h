#pragma once

#include "core/di/future_provider.h"
#include "features/settings/model/pub_profile.h"

#include <optional>

namespace brelvo {

// None until the storefront profile is read from the site's records.
inline const FutureProvider<std::optional<PubProfile>> pubProfileFutureProvider{
    [](Ref&) -> QCoro::Task<std::optional<PubProfile>> { co_return std::nullopt; }};

}  // namespace brelvo
