#pragma once

#include "routing/app_redirect.h"
#include "routing/app_route.h"
#include "routing/router.h"

#include <memory>
#include <vector>

namespace brelvo {

inline const QString kNotFoundMessage = QStringLiteral("404 - Page not found!");

// Every screen reachable by location, in matching order.
std::vector<RouteDefinition> appRouteTable();
// The page for a location no route matches, or one the redirect cannot settle.
ScreenRequest notFoundScreen(const RouteState& state);

// The application's router over the table and its redirect, started at "/".
std::unique_ptr<Router> buildAppRouter(RedirectCaptured captured, GateState& state, QObject* parent = nullptr);

}  // namespace brelvo
