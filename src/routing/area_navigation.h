#pragma once

#include "routing/router.h"

#include <optional>

namespace brelvo {

inline const QString kFoodSafetyHomeRoute = QStringLiteral("foodSafety");
inline const QString kTillHomeRoute = QStringLiteral("home");

bool inFoodSafetyArea(const QString& path);

// Goes to a named route so that a screen of the other area than the site home has that area's
// root and then the site home beneath it. `siteHome` is the home's route name ("home" or
// "foodSafety"); without one it is a plain go.
void goInArea(Router& router, const std::optional<QString>& siteHome, const QString& name,
              const PathParameters& pathParameters = {}, const QueryParameters& query = {});

}  // namespace brelvo
