#pragma once

// Every roster change starts here: at once for whoever may manage the roster, after a permitted
// member's PIN for anybody else; a cancelled PIN skips the change without a word.

#include "base/di/provider_container.h"
#include "core/permissions/permission_providers.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

inline QCoro::Task<bool> guardRosterChange(ProviderContainer& container, std::function<QCoro::Task<void>()> change)
{
    QCoro::Task<bool> guarded = container.read(permissionGuardProvider).guard(Capability::manageRoster, std::move(change));
    co_return co_await std::move(guarded);
}

}  // namespace brelvo
