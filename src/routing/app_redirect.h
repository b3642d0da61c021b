#pragma once

#include "core/permissions/capability.h"
#include "core/permissions/elevated_access.h"
#include "core/permissions/permission_service.h"
#include "routing/router.h"

#include <optional>

namespace brelvo {

// Values the router is built with; a change of any of them builds a new router.
struct RedirectCaptured {
    std::optional<QString> userId;
    std::optional<QString> siteId;
    bool foodSafetyHome = false;  // the site's primary feature, as known at build, is food safety
    bool isOperator = false;
};

// What the redirect needs of the loaded site record.
struct GateSite {
    bool requireStaffAuth = false;
    bool pickStaff = false;
    bool foodSafetyHome = false;
    bool selfOrder = false;   // the web storefront is on: the online area beyond its setup opens
};

// Values read afresh at every redirect.
struct RedirectFresh {
    std::optional<GateSite> site;  // none while it loads or after a failed load
    std::optional<QString> staffId;
    bool staffRecordLoading = false;
    bool skipPinOnce = false;
    std::optional<ElevatedAccess> elevation;
    PermissionService permissions;
};

struct RedirectOutcome {
    Redirect redirect;
    bool clearSkipPinOnce = false;
    bool clearElevation = false;
};

// The capability a path needs, by the first gate its beginning matches.
std::optional<Capability> routeGateFor(const QString& path);
bool isAdminPath(const QString& path);
std::optional<QString> adminRedirect(bool siteChosen, const QString& home, bool isOperator, const QString& path);

// The one redirect of the application. A gated location asked for while the current staff
// record loads is held rather than let through, so nobody passes a gate on a level not known yet.
RedirectOutcome decideRedirect(const RedirectCaptured& captured, const RedirectFresh& fresh,
                               const RouteLocation& location);

// The live state the redirect reads and the two writes it makes.
class GateState {
public:
    virtual ~GateState() = default;
    virtual RedirectFresh read() const = 0;
    virtual void clearSkipPinOnce() = 0;
    virtual void clearElevation() = 0;
};

RedirectFunction makeAppRedirect(RedirectCaptured captured, GateState& state);

}  // namespace brelvo
