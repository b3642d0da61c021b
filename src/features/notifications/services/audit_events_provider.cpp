/*
 * Builds keys for one day's audit events, reads those events through the audit service, and
 * reduces the pending sync state to a single count. forDay puts both ends of the day into the key,
 * and qHash agrees with the key's equality, so the provider family can find a read by it again.
 */
#include "features/notifications/services/audit_events_provider.h"

#include "core/audit/audit_repository.h"
#include "core/audit/audit_service.h"
#include "core/sync/pending_sync_provider.h"

namespace brelvo {

AuditEventsKey AuditEventsKey::forDay(const QDateTime& day, std::optional<AuditAction> action)
{
    const auto [start, end] = auditDayRange(day);
    return AuditEventsKey{.action = action, .actorId = std::nullopt, .endDate = end, .startDate = start};
}

size_t qHash(const AuditEventsKey& key, size_t seed)
{
    // Stamps go in as milliseconds since the epoch, because two QDateTime values for the same
    // instant in different zones compare equal and so must hash equal. An absent action counts as
    // -1.
    return qHashMulti(seed, key.action ? static_cast<int>(*key.action) : -1, key.actorId.value_or(QString()),
                      key.endDate.toMSecsSinceEpoch(), key.startDate.toMSecsSinceEpoch());
}

const FutureProviderFamily<QList<AuditEvent>, AuditEventsKey> auditEventsProvider{
    AutoDispose, [](Ref& ref, const AuditEventsKey& key) -> QCoro::Task<QList<AuditEvent>> {
        AuditService& audit = ref.watch(auditServiceProvider);
        QCoro::Task<QList<AuditEvent>> reading = audit.getEventsByDateRange(key.startDate, key.endDate, key.action);
        co_return co_await std::move(reading);
    }};

const Provider<AsyncValue<int>> pendingSyncCountProvider{AutoDispose, [](Ref& ref) {
    const AsyncValue<PendingSync>& pending = ref.watch(pendingSyncProvider);
    // Tested before the value, so a state that holds an error is passed on as the error and not as
    // a count.
    if (pending.hasError())
        return AsyncValue<int>::error(pending.error());
    if (const PendingSync* counts = pending.valueOrNull())
        return AsyncValue<int>::data(counts->total());
    return AsyncValue<int>::loading();
}};

}  // namespace brelvo
