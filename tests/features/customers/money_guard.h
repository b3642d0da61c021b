#pragma once

// Who changes money by hand in a customers test: a staff member at `level` on a site that makes
// staff sign in and keeps the settings at admin, as a new site does. A PIN asked for approves as
// the admin Mia when `approve` is set, else nobody approves.

#include "core/permissions/permission_providers.h"

namespace brelvo::test {

struct MoneyGuard {
    struct Staff : PermissionContext {
        Permissions level = Permissions::admin;
        PermissionService permissionService() const override
        {
            return {level, true, false, {{Capability::openSettings, Permissions::admin}}};
        }
        std::optional<QString> currentStaffId() const override { return QString("s1"); }
        QList<StaffEntry> staffList() const override
        {
            return {{"s1", "Sam", true, true, {level}}, {"m1", "Mia", true, true, {Permissions::admin}}};
        }
    };
    struct Pin : OverridePinPrompt {
        int asked = 0;
        bool approve = false;
        QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)> onApprover) override
        {
            ++asked;
            if (approve)
                onApprover(StaffEntry{"m1", "Mia", true, true, {Permissions::admin}});
            co_return approve;
        }
    };
    struct Overrides : OverrideAuditLog {
        QCoro::Task<void> logPermissionOverride(QJsonObject) override { co_return; }
    };

    Staff staff;
    Pin pin;
    Overrides overrides;
    ElevatedAccessHolder elevation;

    Override binding()
    {
        return permissionGuardProvider.overrideWith(
            [this](Ref&) { return std::make_shared<PermissionGuard>(staff, pin, overrides, elevation); });
    }
};

}  // namespace brelvo::test
