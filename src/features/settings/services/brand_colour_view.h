#pragma once

// What the appearance screen's brand colour section shows for a read of the storefront's profile
// and a colour read from its logo: the site's colour (or the look's own), the logo's beside it
// while one is offered, and which of "Use my logo", "Use this colour" and "Back to the look's
// own" stand. A reload keeps showing the profile read last.

#include "base/di/async_value.h"
#include "core/theme/oklch.h"
#include "features/settings/model/pub_profile.h"

#include <QColor>
#include <QString>

#include <optional>

namespace brelvo {

struct BrandColourView {
    std::optional<QColor> brand;      // the site's own colour; none: the look's
    QString brandLabel;
    std::optional<QColor> fromLogo;   // offered, not stored yet
    bool hasLogo = false;             // "Use my logo", else the note on where to upload one
    bool offersUse = false;
    bool offersOwn = false;

    static BrandColourView of(const AsyncValue<std::optional<PubProfile>>& profile, const std::optional<QColor>& fromLogo)
    {
        const std::optional<PubProfile>* held = profile.latestValue();
        const PubProfile read = held && *held ? **held : PubProfile{};
        BrandColourView view;
        view.brand = parseArgbHex(read.accent);
        view.brandLabel = view.brand ? QStringLiteral("Your colour") : QStringLiteral("The look's own");
        view.fromLogo = fromLogo;
        view.hasLogo = read.logoKey.has_value();
        view.offersUse = fromLogo.has_value();
        view.offersOwn = view.brand.has_value() && !fromLogo;
        return view;
    }
};

}  // namespace brelvo
