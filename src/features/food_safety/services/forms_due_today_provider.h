#pragma once

#include "base/di/future_provider.h"
#include "features/food_safety/model/form_due_today.h"

namespace brelvo {

// The forms due now at the current site (the due-now half of `todaysFormsProvider`); the
// menu's badge reads it.
extern const FutureProvider<QList<FormDueToday>> formsDueTodayProvider;

}  // namespace brelvo
