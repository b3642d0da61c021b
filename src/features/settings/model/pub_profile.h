#pragma once

#include <QString>

#include <optional>

namespace brelvo {

// The current site's storefront profile, as far as the look of the application needs it.
struct PubProfile {
    std::optional<QString> accent;   // the shop's accent colour text, or none
};

}  // namespace brelvo
