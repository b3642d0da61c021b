/*
 * Shows a roster tick before it is stored and picks the people the roster lists. A tick goes into
 * a map of pending marks, the flag is saved, the staff list is awaited and the mark is removed;
 * rosteredStaff lets a pending mark override the stored flag in between.
 */
#include "features/roster/services/roster_people.h"

#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/session/staff_list.h"
#include "features/settings/services/staff_edit_controller.h"

#include "utils/error_handlers.h"

#include <QSet>

namespace brelvo {

// A failed save is caught in set(), so what arrives here was thrown elsewhere, for instance by
// onFailed.
RosterPendingTicks::RosterPendingTicks()
    : m_saves([](std::exception_ptr error) { reportInterfaceError(error, "RosterPendingTicks"); })
{
}

void RosterPendingTicks::start(Staff member, bool onRoster, std::function<void()> onFailed)
{
    m_saves.start([this, member = std::move(member), onRoster, onFailed = std::move(onFailed)]() -> QCoro::Task<void> {
        const bool saved = co_await set(member, onRoster);
        if (!saved && onFailed)
            onFailed();
    });
}

QCoro::Task<bool> RosterPendingTicks::set(Staff member, bool onRoster)
{
    // The holder lives with the application; the container outlives every save.
    ProviderContainer& container = ref().container();
    // Copied because member is moved into the save, and the id is needed afterwards.
    const QString id = member.id;
    QHash<QString, bool> marked = state();
    marked.insert(id, onRoster);
    setState(std::move(marked));
    bool saved = false;
    try {
        QCoro::Task<bool> saving = container.read(staffEditControllerProvider).setOnRoster(std::move(member), onRoster);
        saved = co_await std::move(saving);
    } catch (...) {
        saved = false;
    }
    // The mark stays until the list has reloaded; removed sooner, the member would briefly show
    // the old flag.
    if (saved) {
        try {
            co_await settledValue(container, staffListFutureProvider);
        } catch (...) {
            // The flag is saved; a list that failed to load again shows what it last had.
        }
    }
    RosterPendingTicks& self = container.read(rosterPendingTicksProvider.notifier());
    // Read afresh, since other members may have been marked or unmarked during the waits.
    QHash<QString, bool> unmarked = self.state();
    unmarked.remove(id);
    self.setState(std::move(unmarked));
    co_return saved;
}

QList<Staff> rosteredStaff(const QList<Staff>& staff, const QHash<QString, bool>& pending,
                           const QSet<QString>& withShifts)
{
    QList<Staff> rostered;
    for (const Staff& member : staff) {
        if (!member.enabled)
            continue;
        const bool ticked = pending.contains(member.id) ? pending.value(member.id) : member.onRoster;
        // A shift keeps an unticked member listed, but a disabled one is left out even with
        // shifts.
        if (ticked || withShifts.contains(member.id))
            rostered.append(member);
    }
    return rostered;
}

}  // namespace brelvo
