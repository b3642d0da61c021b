/*
 * Holds the current staff id, drops it when the site changes, and records manual sign-outs.
 * Setting the id changes the state at once, then hands the audit event to the application's tasks,
 * where a coroutine waits for the staff list to name the member.
 */
#include "core/session/current_staff_id.h"

#include "base/async/shared_result.h"
#include "core/app_tasks.h"
#include "core/audit/audit_service.h"
#include "core/session/current_session.h"
#include "core/session/staff_list.h"

#include <QJsonObject>

#include <algorithm>

namespace brelvo {

namespace {

// Named from the site's list once it has arrived: the member may have been deleted meanwhile,
// and a list that cannot be read logs nothing.
QCoro::Task<void> logManualSignOut(ProviderContainer& container, QString staffId)
{
    using ListValue = AsyncValue<QList<Staff>>;
    // Shared with the listener, so the result stays valid for as long as either side holds it.
    auto arrived = std::make_shared<SharedResult<bool>>();
    ProviderSubscription waiting = container.listen(staffListFutureProvider, [arrived](const ListValue& next) {
        if (!next.isLoading())
            arrived->setValue(true);
    });
    const CancellationToken app = container.read(appTasksProvider).token();
    // The listener is registered before this check, so a list that arrives in between is not
    // missed.
    if (container.read(staffListFutureProvider).isLoading())
        co_await *arrived;
    if (!app)
        co_return;
    // Read again after the wait, so the list is the one that arrived. A member no longer in it is
    // logged with an empty name.
    const ListValue& list = container.read(staffListFutureProvider);
    const QList<Staff>* staff = list.hasValue() ? list.valueOrNull() : nullptr;
    if (!staff)
        co_return;
    const auto found = std::find_if(staff->begin(), staff->end(), [&](const Staff& member) { return member.id == staffId; });
    const QString staffName = found == staff->end() ? QString() : found->displayName();
    waiting.close();
    QJsonObject details;
    details.insert(QStringLiteral("staffId"), staffId);
    details.insert(QStringLiteral("staffName"), staffName);
    details.insert(QStringLiteral("reason"), QStringLiteral("manual"));
    co_await container.read(auditServiceProvider).logEvent(AuditAction::staffLogout, std::move(details));
}

}  // namespace

std::optional<QString> CurrentStaffId::build(Ref& ref)
{
    // Another site's staff member never stays current; the same site set again keeps them.
    ref.listen(currentSiteIdProvider, [this](const std::optional<QString>& before, const std::optional<QString>& after) {
        if (before != after && isMounted())
            setState(std::nullopt);
    });
    return std::nullopt;
}

void CurrentStaffId::set(std::optional<QString> staffId, bool skipAuditLog)
{
    if (!isMounted())
        return;
    // Taken before the state is overwritten, as the event needs the old id. Going from s1 to none
    // logs s1; going from s1 to s2, or from none to none, logs nothing.
    const std::optional<QString> previous = state();
    setState(staffId);
    if (!staffId && previous && !skipAuditLog)
        ref().read(appTasksProvider).start(logManualSignOut(ref().container(), *previous));
}

}  // namespace brelvo
