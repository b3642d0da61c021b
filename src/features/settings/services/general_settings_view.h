#pragma once

// What the site settings page shows of the current site: the no-site page, or the site's id and
// name, the main feature chosen (neither choice for a feature the page does not offer) and whether
// the shops' section shows; and the check of a typed name. The shops' mode and its sharing are
// the catalogue's own state.

#include "features/settings/model/site.h"

#include <QString>

#include <optional>

namespace brelvo {

struct GeneralSettingsView {
    bool hasSite = false;
    QString siteId;
    QString name;
    std::optional<SiteFeature> mainFeature;  // point of sale or food safety
    bool shopsShown = false;                 // the account has more than one shop

    bool operator==(const GeneralSettingsView&) const = default;

    // `severalSites` is none while the account's sites are still being counted.
    static GeneralSettingsView of(const std::optional<Site>& site, const bool* severalSites)
    {
        if (!site)
            return {};
        const SiteFeature primary = site->primaryFeature;
        const bool offered = primary == SiteFeature::pos || primary == SiteFeature::foodSafety;
        return {true, site->id, site->name, offered ? std::optional(primary) : std::nullopt,
                severalSites && *severalSites};
    }
};

// "Site name is required" for a name of nothing but spaces, else empty.
inline QString siteNameProblem(const QString& typed)
{
    return typed.trimmed().isEmpty() ? QStringLiteral("Site name is required") : QString();
}

}  // namespace brelvo
