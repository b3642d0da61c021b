#pragma once

#include "core/current_session.h"
#include "core/di/future_provider.h"
#include "core/permissions/permission_service.h"

namespace brelvo {

// The current site's staff list, as far as the permission rules read it. Empty until the staff
// records are read from the site; an empty list lets nobody above staff approve anything.
inline const FutureProvider<QList<StaffEntry>> staffListFutureProvider{
    [](Ref& ref) -> QCoro::Task<QList<StaffEntry>> {
        ref.watch(currentSiteIdProvider);
        co_return QList<StaffEntry>{};
    }};

}  // namespace brelvo
