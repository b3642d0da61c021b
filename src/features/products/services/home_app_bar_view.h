#pragma once

// What the till's bar shows, as one value built from the session, the site, the register, the
// shop's profile and its tables, so a change that leaves it as it was redraws nothing; and the
// bar's look at a width, so both are tested without widgets.

#include "base/di/provider.h"

#include <QString>

#include <optional>

namespace brelvo {

struct HomeAppBarView {
    struct Till {
        QString name;
        bool open = false;
        bool operator==(const Till&) const = default;
    };

    bool signedIn = false;
    std::optional<QString> siteName;  // none until the site has loaded
    std::optional<Till> till;         // the register this device sells as
    std::optional<QString> logoKey;   // the shop's logo, from its profile
    bool opensOnTables = false;       // the register opens on the tables
    bool hasTables = false;

    bool operator==(const HomeAppBarView&) const = default;
};

// The last loaded user, site and profile count while they load again or after a failed read.
HomeAppBarView homeAppBarViewOf(Ref& ref);
inline const Provider<HomeAppBarView> homeAppBarViewProvider{AutoDispose, &homeAppBarViewOf};

// Which of the bar's parts show, for a screen of that width.
struct HomeAppBarLook {
    static constexpr int wideFrom = 600;

    QString title;                 // "Brelvo: " and the name from 600 up
    bool chip = false;             // the register chip, on a wide screen with a site and a register
    bool logo = false;
    bool signIn = false;           // signed out: "Sign In" in place of the till's shortcuts
    bool shortcuts = false;        // briefing, notifications, cart, new cart and the account button
    bool tables = false;           // the shop has tables, or the register opens on them
    bool tablesLabelled = false;   // "Tables" beside the icon, where the register opens on them

    bool operator==(const HomeAppBarLook&) const = default;
};

HomeAppBarLook homeAppBarLookOf(const HomeAppBarView& view, int screenWidth);

}  // namespace brelvo
