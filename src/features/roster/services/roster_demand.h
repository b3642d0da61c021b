#pragma once

// The current site's demand curve over the 28 whole days before today, from the reporting service.

#include "base/di/future_provider.h"
#include "features/roster/model/demand_curve.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class ProviderContainer;

// None without a site, and none (with a "Roster" debug-log entry) when the query fails.
QCoro::Task<std::optional<DemandCurve>> rosterDemandCurve(ProviderContainer& container);

// Kept for the life of the process; again when the site changes or the roster is refreshed.
extern const FutureProvider<std::optional<DemandCurve>> rosterDemandCurveProvider;

}  // namespace brelvo
