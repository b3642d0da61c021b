/*
 * Looks up the current staff id in the site's staff list and publishes the matching record as an
 * async value. Changes of the staff id, the site id or the list recompute it, and the loading flag
 * is derived from the result.
 */
#include "core/session/current_staff.h"

#include "core/session/current_session.h"
#include "core/session/current_staff_id.h"
#include "core/session/staff_list.h"
#include "utils/log_categories.h"

#include <algorithm>

namespace brelvo {

const Provider<AsyncValue<std::optional<Staff>>> currentStaffStreamProvider{[](Ref& ref) {
    using Result = AsyncValue<std::optional<Staff>>;
    const std::optional<QString> staffId = ref.watch(currentStaffIdProvider);
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!staffId || !siteId)
        return Result::data(std::nullopt);
    const AsyncValue<QList<Staff>>& staff = ref.watch(staffListFutureProvider);
    // The error is tested before the list, so a failure is reported as such and not as loading.
    if (staff.hasError())
        return Result::error(staff.error());
    const QList<Staff>* list = staff.valueOrNull();
    if (!list)
        return Result::loading();
    const auto found = std::find_if(list->begin(), list->end(), [&](const Staff& member) { return member.id == *staffId; });
    qCDebug(lcSession).noquote() << QStringLiteral("currentStaffStreamProvider, yeild site id: ")
                                        + (found == list->end() ? QStringLiteral("null") : found->id);
    return Result::data(found == list->end() ? std::nullopt : std::optional(*found));
}};

const Provider<bool> currentStaffRecordLoadingProvider{[](Ref& ref) {
    // Without a staff id the record is not watched at all, and the flag is false.
    return ref.watch(currentStaffIdProvider).has_value() && ref.watch(currentStaffStreamProvider).isLoading();
}};

}  // namespace brelvo
