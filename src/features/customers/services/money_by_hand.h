#pragma once

// Money changed by hand, outside a sale: voiding, re-enabling and deleting a voucher, a sponsored
// batch, an account's balance or limit, a card's stamps. Each needs the right to open the settings
// (an approving PIN lets somebody below it), checked as the change is made, and each is audited
// with the values before and after.

#include "base/di/provider_container.h"
#include "core/permissions/permission_providers.h"
#include "exceptions/app_exception.h"

#include <QCoro/QCoroTask>

namespace brelvo {

// Nobody with the right approved; nothing was changed.
class MoneyByHandRefusedException : public AppException {
public:
    MoneyByHandRefusedException()
        : AppException(QStringLiteral("Changing this by hand needs the right to open the settings, or a PIN of "
                                      "somebody who has it."))
    {
    }
};

// Completes when the current staff member holds the right, or somebody who does approved with a
// PIN; else MoneyByHandRefusedException.
inline QCoro::Task<void> requireMoneyByHandRight(ProviderContainer& container)
{
    PermissionGuard& guard = container.read(permissionGuardProvider);
    const PermissionGuard::Action approved = []() -> QCoro::Task<void> { co_return; };
    if (!co_await guard.guard(Capability::openSettings, approved))
        throw MoneyByHandRefusedException();
}

}  // namespace brelvo
