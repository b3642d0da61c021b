#pragma once

// What the audit history shows: for the day and action chosen, the read behind the list and the
// filter's entries; for a read of that day, its rows in order, or the lines of the empty day or of
// the failed read.

#include "core/audit/audit_event.h"
#include "core/connectivity/staff_sentence.h"
#include "features/notifications/services/audit_event_display.h"
#include "features/notifications/services/audit_events_provider.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace brelvo {

struct AuditFilterEntry {
    QString label;
    std::optional<AuditAction> action;  // none: every action

    bool operator==(const AuditFilterEntry&) const = default;
};

// "All Events", then every known action in declaration order.
inline QList<AuditFilterEntry> auditFilterEntries()
{
    QList<AuditFilterEntry> entries{{QStringLiteral("All Events"), std::nullopt}};
    for (int i = 0; i < kAuditActionCount; ++i)
        entries.append({auditFilterLabel(static_cast<AuditAction>(i)), static_cast<AuditAction>(i)});
    return entries;
}

struct AuditHistoryChoices {
    QDateTime day;
    std::optional<AuditAction> action;
};

struct AuditHistoryView {
    AuditEventsKey key;
    QList<AuditFilterEntry> filters;

    static AuditHistoryView of(const AuditHistoryChoices& choices)
    {
        return {.key = AuditEventsKey::forDay(choices.day, choices.action), .filters = auditFilterEntries()};
    }
};

// One read of the day: the rows as listed, each but the first under a divider; the lines of an
// empty day or of a failed read.
struct AuditListView {
    QList<AuditEvent> rows;
    QStringList emptyLines;  // while there are no rows

    static AuditListView of(const QList<AuditEvent>& events)
    {
        if (events.isEmpty())
            return {.rows = {},
                    .emptyLines = {QStringLiteral("No audit events"),
                                   QStringLiteral("Try selecting a different date range")}};
        return {.rows = events, .emptyLines = {}};
    }

    // An error's own sentence, the offline one, or the way to try again with the details logged.
    static QStringList failedLines(const std::exception_ptr& failure)
    {
        return {QStringLiteral("Error loading audit events"),
                staffSentence(failure, QStringLiteral("Pull down to try again."), lcAudit())};
    }
};

}  // namespace brelvo
