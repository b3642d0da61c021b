#pragma once

#include "core/session/current_site.h"

namespace brelvo {

// The current site record once it has loaded; none while it loads, after a failed load or
// before a site is chosen.
inline std::optional<Site> loadedSite(const AsyncValue<std::optional<Site>>& site)
{
    const std::optional<Site>* loaded = site.valueOrNull();
    return loaded ? *loaded : std::nullopt;
}

// The current site's record, or while it loads again (after a write, say) the copy it held
// before, when that is of the chosen site; none while a site's first copy loads.
inline std::optional<Site> siteAsLastLoaded(const AsyncValue<std::optional<Site>>& site,
                                            const std::optional<QString>& siteId)
{
    if (const std::optional<Site>* loaded = site.valueOrNull())
        return *loaded;
    const std::optional<Site>* latest = site.latestValue();
    if (!siteId || !latest || !*latest || (*latest)->id != *siteId)
        return std::nullopt;
    return *latest;
}

inline bool isFoodSafetyHome(const std::optional<Site>& site)
{
    return site && site->opensOnFoodSafety();
}

}  // namespace brelvo
