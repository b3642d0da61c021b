#pragma once

// What the order history shows of each audit event, without widgets.

#include "core/audit/audit_event.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace brelvo {

// The row's heading for each action: "Added item to cart".
QString auditActionLabel(AuditAction action);

// The one-line summary of an event's metadata, empty when there is nothing to say. Values
// arrive as texts from the cloud table and with their logged kinds from the change queue; both
// read the same.
QString auditMetadataSummary(AuditAction action, const QJsonObject& metadata);

struct CartHistoryRowLook {
    QString time;  // "HH:mm" in local time, empty when the stamp is no time
    QString label;
    QString summary;  // empty: none shown
    QString by;       // "By: " and the actor

    // The events oldest first, by the instant of their stamps.
    static QList<CartHistoryRowLook> of(QList<AuditEvent> events, const QTimeZone& zone);

    bool operator==(const CartHistoryRowLook&) const = default;
};

}  // namespace brelvo
