#pragma once

#include "core/di/future_provider.h"

#include <QString>

#include <optional>

namespace brelvo {

// The current site's storefront profile, as far as the look of the application needs it.
struct PubProfile {
    std::optional<QString> accent;   // the shop's accent colour text, or none
};

// None until the storefront profile is read from the site's records.
inline const FutureProvider<std::optional<PubProfile>> pubProfileFutureProvider{
    [](Ref&) -> QCoro::Task<std::optional<PubProfile>> { co_return std::nullopt; }};

}  // namespace brelvo
