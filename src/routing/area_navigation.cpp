/*
 * Moves between the till and food safety areas by laying down a back stack in separate router
 * calls: the site home first, then the target area's root, then the target. Each call is put to
 * the redirect in its own right.
 */
#include "routing/area_navigation.h"

namespace brelvo {

bool inFoodSafetyArea(const QString& path)
{
    return path.startsWith(QStringLiteral("/food-safety"));
}

void goInArea(Router& router, const std::optional<QString>& siteHome, const QString& name,
              const PathParameters& pathParameters, const QueryParameters& query)
{
    const QString location = router.matcher().locationFor(name, pathParameters, query);
    const QString path = RouteLocation::parse(location).path;
    const bool targetInFoodSafety = inFoodSafetyArea(path);
    if (!siteHome || targetInFoodSafety == (*siteHome == kFoodSafetyHomeRoute)) {
        router.go(location);
        return;
    }
    router.goNamed(*siteHome);
    if (targetInFoodSafety) {
        router.push(QStringLiteral("/food-safety"));
        if (path == QStringLiteral("/food-safety"))
            return;
    } else {
        const RouteMatchList matches = router.matcher().match(location);
        // Only a target whose outermost route is "/" gets "/sell" beneath it; a target under
        // another top-level route goes straight on the site home.
        const bool underRoot = !matches.matches.empty() && matches.matches.front().route->path == QStringLiteral("/");
        if (path == QStringLiteral("/") || underRoot) {
            router.push(QStringLiteral("/sell"));
            if (path == QStringLiteral("/"))
                return;
        }
    }
    router.push(location);
}

}  // namespace brelvo
