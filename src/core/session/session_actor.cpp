/*
 * Tries the staff id first and turns to the signed-in user only when there is none. A chosen staff
 * member whose record cannot be found still acts, under the name "Staff", so a missing record
 * changes the name and never the id.
 */
#include "core/session/session_actor.h"

#include "core/session/current_staff.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/session/staff_list.h"

#include <algorithm>

namespace brelvo {

const Provider<std::optional<SessionActor>> sessionActorProvider{AutoDispose, [](Ref& ref) -> std::optional<SessionActor> {
    const std::optional<QString> staffId = ref.watch(currentStaffIdProvider);
    if (!staffId) {
        const std::optional<AppUser>* user = ref.watch(currentUserProvider).valueOrNull();
        // Two kinds of none end here: a null pointer when the provider has no value, and an empty
        // optional when its value names nobody.
        if (!user || !*user)
            return std::nullopt;
        const AppUser& signedIn = **user;
        return SessionActor{QStringLiteral("USER#") + signedIn.id, signedIn.actingName()};
    }
    std::optional<Staff> member;
    if (const std::optional<Staff>* current = ref.watch(currentStaffStreamProvider).valueOrNull();
        current && *current && (*current)->id == *staffId) {
        member = *current;
    } else if (const QList<Staff>* staff = ref.watch(staffListFutureProvider).valueOrNull()) {
        // The record of the member before, or still loading: the list may already know the new one.
        const auto found = std::find_if(staff->begin(), staff->end(), [&](const Staff& entry) { return entry.id == *staffId; });
        if (found != staff->end())
            member = *found;
    }
    return SessionActor{QStringLiteral("STAFF#") + *staffId, member ? member->displayName() : QStringLiteral("Staff")};
}};

}  // namespace brelvo
