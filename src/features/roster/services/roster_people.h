#pragma once

// Who takes part in rostering. A tick is saved at once as the member's on-roster flag; while it
// saves, the member shows the new value and the roster offers them by it. The marks live as long
// as the application, so a save still running after its dialog closed still clears its mark.

#include "base/async/task_scope.h"
#include "base/di/notifier_provider.h"
#include "features/settings/model/staff.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

class RosterPendingTicks : public Notifier<QHash<QString, bool>> {
public:
    RosterPendingTicks();
    // Marks the member, saves the flag, waits for the staff list to load again after a save, and
    // unmarks them. False when the save failed: the stored flag stands.
    QCoro::Task<bool> set(Staff member, bool onRoster);
    // The same, owned here rather than by a dialog: `onFailed` runs when the save failed.
    void start(Staff member, bool onRoster, std::function<void()> onFailed);

protected:
    QHash<QString, bool> build(Ref&) override { return {}; }

private:
    TaskScope m_saves;   // last: goes first
};

inline const NotifierProvider<RosterPendingTicks> rosterPendingTicksProvider;

// Enabled members on the roster by their pending tick or stored flag, or holding a shift of the
// week, in the list's order.
QList<Staff> rosteredStaff(const QList<Staff>& staff, const QHash<QString, bool>& pending,
                           const QSet<QString>& withShifts);

}  // namespace brelvo
