#pragma once

#include "base/di/notifier_provider.h"

#include <QString>

#include <optional>

namespace brelvo {

// The staff member signed in at this device, or none; never kept across a restart, and none
// again, without an audit event, whenever the current site changes.
class CurrentStaffId : public Notifier<std::optional<QString>> {
public:
    // Clearing a staff member writes their sign-out to the audit trail unless `skipAuditLog`:
    // the idle sign-out writes its own event, and an expired session needs none. The state
    // changes at once; the event follows when the site's staff list has arrived.
    void set(std::optional<QString> staffId, bool skipAuditLog = false);

protected:
    std::optional<QString> build(Ref& ref) override;
};

inline const NotifierProvider<CurrentStaffId> currentStaffIdProvider;

}  // namespace brelvo
