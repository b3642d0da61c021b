#pragma once

#include "core/session/current_site.h"

#include <optional>

namespace brelvo {

// The loaded current site's categories in stored order; none while no site is loaded.
inline std::optional<QList<Category>> siteCategories(const AsyncValue<std::optional<Site>>& site)
{
    const std::optional<Site>* loaded = site.valueOrNull();
    if (!loaded || !*loaded)
        return std::nullopt;
    return (*loaded)->categories;
}

}  // namespace brelvo
