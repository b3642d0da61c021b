#pragma once

// The app's own task scope, for started work that outlives every screen and service that could
// own it: an audit record after sign-in, a receipt printed after the payment dialog closed, a
// help page opened from the menu. It goes with the container, which is the app's; what its tasks
// throw is logged and dropped. Work that touches an object after a suspension belongs in that
// object's own scope instead.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "utils/log_categories.h"

namespace brelvo {

inline const Provider<TaskScope> appTasksProvider{
    [](Ref&) { return std::make_unique<TaskScope>(logFailureTo(lcApp(), "Started work")); }};

}  // namespace brelvo
