#pragma once

#include "core/session/current_site.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// A category as a picker offers it.
struct CategoryChoice {
    QString id;
    QString name;

    bool operator==(const CategoryChoice&) const = default;
};

// The loaded current site's categories in stored order; none while no site is loaded.
inline std::optional<QList<Category>> siteCategories(const AsyncValue<std::optional<Site>>& site)
{
    const std::optional<Site>* loaded = site.valueOrNull();
    if (!loaded || !*loaded)
        return std::nullopt;
    return (*loaded)->categories;
}

// The same as the pickers offer them.
inline std::optional<QList<CategoryChoice>> siteCategoryChoices(const AsyncValue<std::optional<Site>>& site)
{
    const std::optional<QList<Category>> categories = siteCategories(site);
    if (!categories)
        return std::nullopt;
    QList<CategoryChoice> choices;
    for (const Category& category : *categories)
        choices.append({category.id, category.name});
    return choices;
}

}  // namespace brelvo
