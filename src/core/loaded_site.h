#pragma once

#include "core/current_site.h"

namespace brelvo {

// The current site record once it has loaded; none while it loads, after a failed load or
// before a site is chosen.
inline std::optional<Site> loadedSite(const AsyncValue<std::optional<Site>>& site)
{
    const std::optional<Site>* loaded = site.valueOrNull();
    return loaded ? *loaded : std::nullopt;
}

inline bool isFoodSafetyHome(const std::optional<Site>& site)
{
    return site && site->opensOnFoodSafety();
}

}  // namespace brelvo
