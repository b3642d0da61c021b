#pragma once

#include "base/di/provider.h"
#include "features/settings/model/staff.h"
#include "base/di/async_value.h"

namespace brelvo {

// The current staff member's record in the site's staff list: loading while the list loads, its
// failure when it cannot be read, none without a staff member or a site, or when the id is not
// in the list.
extern const Provider<AsyncValue<std::optional<Staff>>> currentStaffStreamProvider;

// A staff member is current and their record is still loading.
extern const Provider<bool> currentStaffRecordLoadingProvider;

}  // namespace brelvo
