#pragma once

// What the audit viewer shows of each action and event, without widgets.

#include "core/audit/audit_event.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTimeZone>

namespace brelvo {

// The theme colour an action's icon takes.
enum class AuditTone { accent, warning, success, danger, neutral };

// The filter's short label ("Voucher Voided"); empty for `unknown`, which is no filter entry.
QString auditFilterLabel(AuditAction action);
AuditTone auditTone(AuditAction action);

struct AuditEventDisplay {
    // The row title: "Pending Payment Discarded"; "Unknown action (code)" for a newer code.
    static QString actionDescription(const AuditEvent& event);
    // Cart, discount, amount, reason and forms, joined by ", "; empty when there are none.
    static QString details(const AuditEvent& event);
    // "HH:mm" of the stamp's own wall-clock time, whatever the device's zone; "--:--" when unreadable.
    static QString rowTime(const AuditEvent& event);
    // "EEE dd MMM y, HH:mm:ss" the same way; the stored text when unreadable.
    static QString longTime(const AuditEvent& event);
    // Who, Time, Entity and Entity ID (each only when there is one).
    static QList<QPair<QString, QString>> pairs(const AuditEvent& event);
    // The metadata as key and text form, in the metadata's order.
    static QList<QPair<QString, QString>> metadataPairs(const AuditEvent& event);
};

}  // namespace brelvo
