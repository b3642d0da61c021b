#pragma once

// What the audit viewer and the bell read: a day's audit events of the current site, and the
// number of changes still waiting to be sent.

#include "base/di/async_value.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "core/audit/audit_event.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>

#include <optional>

namespace brelvo {

struct AuditEventsKey {
    std::optional<AuditAction> action;
    std::optional<QString> actorId;   // never set by the viewer
    QDateTime endDate;
    QDateTime startDate;

    // The calendar day of `day` in its own zone, of one action or all.
    static AuditEventsKey forDay(const QDateTime& day, std::optional<AuditAction> action);

    bool operator==(const AuditEventsKey&) const = default;
};

size_t qHash(const AuditEventsKey& key, size_t seed = 0);

// `AuditService::getEventsByDateRange` for the key; dropped when no page watches it.
extern const FutureProviderFamily<QList<AuditEvent>, AuditEventsKey> auditEventsProvider;

// The changes of every site and entity type not yet sent: the total of `pendingSyncProvider`.
extern const Provider<AsyncValue<int>> pendingSyncCountProvider;

}  // namespace brelvo
