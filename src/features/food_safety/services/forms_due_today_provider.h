#pragma once

#include "base/di/future_provider.h"
#include "features/food_safety/model/form_due_today.h"

namespace brelvo {

// The forms due today at the current site; none until the schedules are worked out.
inline const FutureProvider<QList<FormDueToday>> formsDueTodayProvider{
    AutoDispose, [](Ref&) -> QCoro::Task<QList<FormDueToday>> { co_return QList<FormDueToday>{}; }};

}  // namespace brelvo
