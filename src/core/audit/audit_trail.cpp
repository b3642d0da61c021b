/*
 * Builds audit events from the device's sign-in state, hands them to the change queue, and reads
 * them back. Both logging calls go through record, which takes one snapshot of the context, checks
 * that it suffices, fills the event and starts the hand-off without waiting. An order's history
 * merges the audit table with changes still pending in the local log, while a date range reads the
 * table alone. Code that runs on after a wait first checks a token from the task scope before it
 * touches the trail's members again.
 */
#include "core/audit/audit_trail.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_staff.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/session/loaded_site.h"
#include "core/sync/local_event_log.h"
#include "utils/error_logger.h"
#include "utils/instant_order.h"
#include "utils/log_categories.h"
#include "utils/record_copy.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace brelvo {

AuditContext AuditContext::read(ProviderContainer& container)
{
    AuditContext context;
    context.siteId = container.read(currentSiteIdProvider);
    context.staffId = container.read(currentStaffIdProvider);
    // The user stays empty both when the provider holds no value yet and when it holds a value
    // with nobody signed in. Callers see one case for the two.
    if (const std::optional<AppUser>* user = container.read(currentUserProvider).valueOrNull())
        context.user = *user;
    context.site = loadedSite(container.read(currentSiteProvider));
    return context;
}

QCoro::Task<QString> AuditContext::staffName(ProviderContainer& container)
{
    using StaffValue = AsyncValue<std::optional<Staff>>;
    const QString unknown = QStringLiteral("Unknown Staff");
    if (container.read(currentStaffStreamProvider).isLoading()) {
        // The result is shared with the listener, so both the callback and this coroutine keep it
        // alive. The subscription lasts to the end of the block, which holds it open across the
        // wait.
        auto settled = std::make_shared<SharedResult<bool>>();
        const ProviderSubscription waiting =
            container.listen(currentStaffStreamProvider, [settled](const StaffValue& next) {
                // An error ends the wait as well as a value does, since either one stops the
                // loading state.
                if (!next.isLoading())
                    settled->setValue(true);
            });
        co_await *settled;
    }
    // Read again after the wait, because the provider's value has changed since the check above.
    const StaffValue& staff = container.read(currentStaffStreamProvider);
    const std::optional<Staff>* entry = staff.valueOrNull();
    // Three cases fall back to the unknown name: no value at all, a value without a staff member,
    // and a staff member without a name.
    co_return entry && *entry ? (*entry)->name.value_or(unknown) : unknown;
}

QString AuditContext::userName(const AppUser& user)
{
    return user.actingName();
}

QString auditTimestamp(const QDateTime& localTime)
{
    // The offset is in seconds, and the sign is written apart from the digits. 46800 gives 780
    // minutes and "+13:00"; -12600 gives 210 minutes and "-03:30".
    const int offset = localTime.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
           + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1:%2")
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QList<AuditEvent> newestAuditEvents(QList<AuditEvent> events, int limit)
{
    // A list within the limit comes back in the order it was given; only a longer one is sorted
    // before the cut.
    if (events.size() <= limit)
        return events;
    // Stamps carry local offsets, so their texts do not sort as time does across a change of
    // daylight saving or between tills; a stamp that names no instant goes last.
    sortByInstant(
        events, [](const AuditEvent& event) { return auditInstantMillis(event.timestamp); }, Qt::DescendingOrder);
    events.resize(limit);
    return events;
}

// The container, repository and queue are held by reference and must outlive the trail. The
// scope's handler is where a failed hand-off ends up, since no caller awaits it.
AuditTrail::AuditTrail(ProviderContainer& container, AuditRepository& repository, AuditSyncRepository& queue)
    : m_container(container), m_repository(repository), m_queue(queue), m_tasks([](std::exception_ptr failure) {
          qCWarning(lcAudit).noquote() << QStringLiteral("Failed to queue audit event: ")
                                              + ErrorLogger::errorText(failure);
      })
{
}

QCoro::Task<void> AuditTrail::logEvent(AuditAction action, QJsonObject metadata, std::optional<QString> entityType,
                                       std::optional<QString> entityId)
{
    return record(std::nullopt, action, std::move(metadata), std::move(entityType), std::move(entityId));
}

QCoro::Task<void> AuditTrail::logEventFor(AuditTarget target, AuditAction action, QJsonObject metadata,
                                          std::optional<QString> entityType, std::optional<QString> entityId)
{
    return record(std::move(target), action, std::move(metadata), std::move(entityType), std::move(entityId));
}

QCoro::Task<void> AuditTrail::record(std::optional<AuditTarget> target, AuditAction action, QJsonObject metadata,
                                     std::optional<QString> entityType, std::optional<QString> entityId)
{
    // Taken before any wait and kept in the coroutine's own frame, so it can still be asked once
    // the trail itself is gone.
    const CancellationToken alive = m_tasks.token();
    try {
        // One snapshot serves the whole event: if another shop is opened while the staff name
        // loads, the event still goes to the site that was current at the call.
        const AuditContext context = AuditContext::read(m_container);
        // An operator's event takes its site and account from the target, so a signed-in user is
        // all it needs from the context.
        if (target && !context.user) {
            qCWarning(lcAudit).noquote() << QStringLiteral("Cannot log an operator's audit event: nobody is signed in");
            co_return;
        }
        // The loaded site is needed besides its id, because the account id is read from it further
        // down.
        if (!target && (!context.siteId || !context.user || !context.site)) {
            const QString line =
                QStringLiteral("Cannot log audit event: missing context (siteId=%1, user=%2, site=%3)")
                    .arg(textOrNull(context.siteId),
                         textOrNull(context.user ? std::optional(context.user->id) : std::nullopt),
                         textOrNull(context.site ? std::optional(context.site->id) : std::nullopt));
            // Signing in comes before a shop is chosen, so no site yet is the normal case there.
            if (context.siteId)
                qCWarning(lcAudit).noquote() << line;
            else
                qCInfo(lcAudit).noquote() << line;
            co_return;
        }
        AuditEvent event;
        if (target) {
            // The operator acts as the signed-in user, whatever shop or staff member the device has.
            event.actorId = QStringLiteral("USER#") + context.user->id;
            event.actorName = AuditContext::userName(*context.user);
        } else if (context.staffId) {
            event.actorId = QStringLiteral("STAFF#") + *context.staffId;
            // The one wait in this method. If the trail is destroyed meanwhile, the event is given
            // up before the container or the queue is used again.
            event.actorName = co_await AuditContext::staffName(m_container);
            if (alive.isCancelled())
                co_return;
        } else {
            event.actorId = QStringLiteral("USER#") + context.user->id;
            event.actorName = AuditContext::userName(*context.user);
        }
        // This id follows the event through the queue into the table, which lets getEventsByEntity
        // recognise the two copies as one.
        event.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        event.timestamp = auditTimestamp(m_container.read(clockProvider).now());
        // With a target for site "s1" the event lands in s1's trail, even while the device has
        // "s2" open.
        event.siteId = target ? (target->siteId.isEmpty() ? kOperatorTrail : target->siteId) : *context.siteId;
        event.deviceId = deviceId;
        event.accountId = target ? target->accountId : context.site->accountId;
        event.userId = context.user->id;
        event.staffId = target ? std::nullopt : context.staffId;
        event.action = action;
        event.entityType = std::move(entityType);
        event.entityId = std::move(entityId);
        event.metadata = std::move(metadata);
        // Not awaited: the change log takes it at once, and its failure is reported by the scope.
        m_tasks.start(m_queue.queueAuditEvent(std::move(event)));
    } catch (...) {
        // Everything thrown above ends here as a warning, so a failure to record does not reach
        // the audited action.
        qCWarning(lcAudit).noquote() << QStringLiteral("Failed to log audit event: ")
                                            + ErrorLogger::errorText(std::current_exception());
    }
}

QString AuditTrail::requireSiteId() const
{
    // Both read methods call this before their first wait and keep the copy, so a later change of
    // shop does not affect a read under way.
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        throw AppException(QStringLiteral("No site selected"));
    return *siteId;
}

QCoro::Task<QList<AuditEvent>> AuditTrail::getEventsByEntity(QString entityId)
{
    const QString siteId = requireSiteId();
    const CancellationToken alive = m_tasks.token();
    // The waiting ones are read before the table: one sent while the table answers is then in
    // one of the two, never in neither.
    QList<AuditEvent> waiting;
    for (const SyncEvent& change :
         m_container.read(localEventLogProvider).getPending(siteId, AuditSyncRepository::entityType)) {
        // A queued entry that cannot be read back is passed over, so it does not cost the caller
        // the rest of the history.
        try {
            AuditEvent event = AuditEvent::fromJson(change.data);
            if (event.entityType == AuditRepository::orderEntityType && event.entityId == entityId)
                waiting.append(std::move(event));
        } catch (const std::exception&) {
        }
    }
    QList<AuditEvent> events = co_await m_repository.getEventsByEntity(entityId, siteId);
    if (alive.isCancelled())
        co_return {};
    // If the table returns a and b while b and c were waiting, b is found here and only c is
    // added.
    QSet<QString> sent;
    for (const AuditEvent& event : events)
        sent.insert(event.id);
    // Between the table's write and the log's delete an event is in both: it counts once.
    for (AuditEvent& event : waiting)
        if (!sent.contains(event.id))
            events.append(std::move(event));
    // The limit is applied after the merge: 100 events from the table and 3 waiting make 103, and
    // the 3 oldest fall away.
    co_return newestAuditEvents(std::move(events), AuditRepository::kEntityHistoryLimit);
}

QCoro::Task<QList<AuditEvent>> AuditTrail::getEventsByDateRange(QDateTime startDate, QDateTime endDate,
                                                                std::optional<AuditAction> action)
{
    const QString siteId = requireSiteId();
    // An event still in the queue appears here only after it has been sent. Nothing after this
    // wait uses the trail's members, so no token is needed.
    QList<AuditEvent> events = co_await m_repository.getEventsBySite(siteId, startDate, endDate);
    if (action)
        events.removeIf([&](const AuditEvent& event) { return event.action != *action; });
    co_return events;
}

const Provider<AuditService> auditServiceProvider{[](Ref& ref) {
    return std::shared_ptr<AuditService>(std::make_shared<AuditTrail>(ref.container(),
                                                                      ref.watch(auditRepositoryProvider),
                                                                      ref.watch(auditSyncRepositoryProvider)));
}};

}  // namespace brelvo
