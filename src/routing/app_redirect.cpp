/*
 * Decides for each navigation whether it may go on, must go elsewhere or has to wait.
 * decideRedirect checks in a fixed order: sign-in, admin area, site choice, staff identification,
 * home, storefront and capability, and the first check that refuses ends it. It changes no state
 * itself but reports what to clear, and makeAppRedirect carries that out.
 */
#include "routing/app_redirect.h"

#include <algorithm>
#include <array>

namespace brelvo {

namespace {

const QString kSelectSite = QStringLiteral("/selectSite");
const QString kSelectStaff = QStringLiteral("/selectStaff");
const QString kWelcome = QStringLiteral("/welcome");
const QString kLink = QStringLiteral("/link");
const QString kFoodSafety = QStringLiteral("/food-safety");
const QString kRoot = QStringLiteral("/");

QString homeFor(bool foodSafety)
{
    return foodSafety ? kFoodSafety : kRoot;
}

bool isSignedOutPath(const QString& path)
{
    static const std::array<QString, 8> open{kLink,
                                             kWelcome,
                                             QStringLiteral("/sign-up"),
                                             QStringLiteral("/signIn"),
                                             QStringLiteral("/otp"),
                                             QStringLiteral("/no-account"),
                                             QStringLiteral("/create-account"),
                                             QStringLiteral("/forgot-password")};
    // The listed paths must match in full, while reset-password also matches with more behind it,
    // such as "/reset-password/abc".
    return std::find(open.begin(), open.end(), path) != open.end()
           || path.startsWith(QStringLiteral("/reset-password"));
}

bool isOnlinePathBeyondSetup(const QString& path)
{
    const QString online = QStringLiteral("/online");
    // The added slash keeps out paths that merely begin alike: "/online/orders" goes on to the
    // next test, "/onlinex" does not.
    if (path != online && !path.startsWith(online + u'/'))
        return false;
    return path != QStringLiteral("/online/setup") && !path.startsWith(QStringLiteral("/online/setup/"));
}

RedirectOutcome to(const QString& location)
{
    return {Redirect::to(location)};
}

}  // namespace

std::optional<Capability> routeGateFor(const QString& path)
{
    // The first prefix that matches decides, so a page deeper in an area comes before the area.
    static const std::array<std::pair<QString, Capability>, 8> gates{{
        {QStringLiteral("/settings/users"), Capability::manageStaff},
        {QStringLiteral("/settings/permissions"), Capability::manageStaff},
        {QStringLiteral("/settings"), Capability::openSettings},
        {QStringLiteral("/reports"), Capability::viewReports},
        {QStringLiteral("/accounting/settings"), Capability::openSettings},
        {QStringLiteral("/accounting"), Capability::viewReports},
        {QStringLiteral("/notifications"), Capability::viewReports},
        {QStringLiteral("/online"), Capability::openSettings},
    }};
    // "/settings/users/5" stops at manageStaff, while "/settings/tax" passes the first two entries
    // and stops at openSettings. A path that matches none needs no capability.
    for (const auto& [prefix, capability] : gates) {
        if (path.startsWith(prefix))
            return capability;
    }
    return std::nullopt;
}

bool isAdminPath(const QString& path)
{
    return path == QStringLiteral("/admin") || path.startsWith(QStringLiteral("/admin/"));
}

std::optional<QString> adminRedirect(bool siteChosen, const QString& home, bool isOperator, const QString& path)
{
    // No value means that the path may stay as it is.
    if (!isAdminPath(path) || isOperator)
        return std::nullopt;
    return siteChosen ? home : kSelectSite;
}

RedirectOutcome decideRedirect(const RedirectCaptured& captured, const RedirectFresh& fresh,
                               const RouteLocation& location)
{
    const QString& path = location.path;
    QString home = homeFor(captured.foodSafetyHome);

    if (!captured.userId)
        return isSignedOutPath(path) ? RedirectOutcome{} : to(kWelcome);
    if (path == kLink)
        return {};
    // Handled before the site check, so an operator can open the admin area with no site chosen.
    if (isAdminPath(path)) {
        const auto target = adminRedirect(captured.siteId.has_value(), home, captured.isOperator, path);
        return target ? to(*target) : RedirectOutcome{};
    }
    if (!captured.siteId)
        return path == kSelectSite ? RedirectOutcome{} : to(kSelectSite);

    // Without a loaded site this is "/", whereas `home` keeps the captured answer until the site
    // is there.
    const QString loadedHome = homeFor(fresh.site && fresh.site->foodSafetyHome);
    if (captured.isOperator && path == kSelectStaff) {
        const QString from = location.query.value(QStringLiteral("from"));
        return to(from.isEmpty() ? loadedHome : from);
    }

    RedirectOutcome outcome;
    const bool staffMustIdentify = fresh.site && (fresh.site->requireStaffAuth || fresh.site->pickStaff);
    // Without a loaded site nobody is asked to identify, as its staff settings are not known yet.
    // Operators are exempt, and skipPinOnce lets one navigation through.
    if (!captured.isOperator && !fresh.staffId && staffMustIdentify && !fresh.skipPinOnce) {
        if (path == kSelectStaff)
            return {};
        // The whole location is encoded, so a query of its own stays inside `from` and does not
        // mix with this one.
        return to(kSelectStaff + QStringLiteral("?from=") + encodeLocationComponent(location.toString()));
    }
    // From here on each return hands back `outcome`, so the flag is used up even when a later
    // check redirects.
    if (fresh.skipPinOnce)
        outcome.clearSkipPinOnce = true;
    if (fresh.site)
        home = loadedHome;
    // Only "/" is sent on, so the navigation to "/food-safety" that follows does not match again.
    if (path == kRoot && home == kFoodSafety) {
        outcome.redirect = Redirect::to(kFoodSafety);
        return outcome;
    }

    // Without the storefront only its setup opens; while the site loads nothing is known yet.
    if (fresh.site && !fresh.site->selfOrder && isOnlinePathBeyondSetup(path)) {
        outcome.redirect = Redirect::to(home);
        return outcome;
    }

    const std::optional<Capability> gate = routeGateFor(path);
    std::optional<ElevatedAccess> elevation = fresh.elevation;
    // An elevation holds only under its own prefix. Going to a path outside it, or to one without
    // a gate, ends the elevation, and the local copy is reset so that it cannot count in this
    // decision either.
    if (elevation && (!gate || !path.startsWith(elevation->pathPrefix))) {
        outcome.clearElevation = true;
        elevation.reset();
    }
    if (gate) {
        // The elevation counts only if its level reaches what the gate's capability requires;
        // otherwise the person's own permissions decide.
        const bool elevated =
            elevation && atLeast(elevation->level, fresh.permissions.requiredLevelFor(*gate));
        if (!elevated && !fresh.permissions.can(*gate)) {
            // While the record of an identified staff member loads, a refusal waits instead of
            // losing the requested page. Neither home path has a gate, so going home is not
            // refused in turn.
            outcome.redirect = fresh.staffId && fresh.staffRecordLoading ? Redirect::hold() : Redirect::to(home);
            return outcome;
        }
    }
    if (path == QStringLiteral("/signIn"))
        outcome.redirect = Redirect::to(loadedHome);
    return outcome;
}

RedirectFunction makeAppRedirect(RedirectCaptured captured, GateState& state)
{
    // The captured values stay as they were when the function was made, while the gate state is
    // read anew for each navigation. `state` is held by reference and must outlive the function.
    return [captured = std::move(captured), &state](const RouteLocation& location) {
        const RedirectOutcome outcome = decideRedirect(captured, state.read(), location);
        if (outcome.clearSkipPinOnce)
            state.clearSkipPinOnce();
        if (outcome.clearElevation)
            state.clearElevation();
        return outcome.redirect;
    };
}

}  // namespace brelvo
