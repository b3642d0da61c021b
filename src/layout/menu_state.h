#pragma once

#include "base/di/notifier_provider.h"
#include "base/di/provider.h"

#include <QString>

namespace brelvo {

// The menu is there once a user is signed in and a site is chosen.
extern const Provider<bool> menuAvailableProvider;

// The site home's route name: "foodSafety" for a food-safety site, else "home" (also while no
// site is loaded).
extern const Provider<QString> siteHomeRouteProvider;

// Whether the home page's menu is open, carried across pages; closed again for another user
// or site.
class HomeMenuOpenNotifier : public Notifier<bool> {
public:
    void set(bool open) { setState(open); }

protected:
    bool build(Ref& ref) override;
};

inline const NotifierProvider<HomeMenuOpenNotifier> homeMenuOpenProvider;

}  // namespace brelvo
