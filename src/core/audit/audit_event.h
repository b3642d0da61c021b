#pragma once

// One audit record and the closed list of audited actions with their stored codes.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

// Declaration order is fixed: screens keep their own tables keyed by these values.
enum class AuditAction {
    discountApplied,
    cartDeleted,
    cartItemDeleted,
    paymentVoided,
    cashPaymentReceived,
    priceOverridden,
    voucherVoided,
    voucherDeleted,
    voucherReinstated,
    permissionOverride,
    noSaleDrawerOpened,
    cashupAmended,
    cartCreated,
    cartItemAdded,
    cartItemUpdated,
    customerAssigned,
    noteAdded,
    tableAssigned,
    cashoutAdded,
    convertedToLayby,
    laybyCancelled,
    receiptPrinted,
    docketPrinted,
    paymentCompleted,
    refundIssued,
    loyaltyRedeemRejected,
    registerTested,
    staffLogin,
    staffLogout,
    foodSafetyDueDismissed,
    foodSafetyEntryAmended,
    userLoggedIn,
    userCreated,
    siteCreated,
    siteConfigured,
    userPasswordChanged,
    userUpdated,
    authenticationFailed,
    pendingPaymentDiscarded,
    timeEntryEdited,
    sponsoredVouchersIssued,
    customerAccountChanged,  // a balance or limit set by hand
    loyaltyStampsSet,
    siteReset,  // in the operators' own trail: the site's trail goes with it
    siteDeleted,
    // A stored code this build does not know (a newer release's): the event keeps the code.
    unknown,
};

// The known actions, `unknown` left out.
inline constexpr int kAuditActionCount = 45;

// The stored code, lower snake case: "cart_deleted"; empty for `unknown`.
QString auditActionCode(AuditAction action);
// Exact match of a stored code; a code this build does not know reads as `unknown`.
AuditAction auditActionFromCode(const QString& code);

class JsonFields;

struct AuditEvent {
    QString id;         // version 4 UUID
    QString timestamp;  // local time with its offset: 2026-03-01T09:30:00+13:00
    QString siteId;
    QString deviceId;
    QString accountId;
    QString userId;
    std::optional<QString> staffId;
    QString actorName;
    QString actorId;  // "STAFF#" + staff id, else "USER#" + user id
    AuditAction action = AuditAction::staffLogin;
    // The stored code as read when `action` is `unknown`, written back unchanged.
    QString unknownCode;
    std::optional<QString> entityType;
    std::optional<QString> entityId;
    QJsonObject metadata;

    // The code the table and the queue store.
    QString actionCode() const;

    // The change queue's form: the thirteen keys, the action as its code, empty optionals as null.
    QJsonObject toJson() const;
    // Throws FormatException naming the key when a value is of the wrong kind.
    static AuditEvent fromJson(const QJsonObject& json);
    // Everything but the metadata, which the two forms keep apart, from the change queue's form
    // (`textsRequired`) or the table's (a missing text is empty).
    static AuditEvent fromFields(const JsonFields& fields, bool textsRequired);

    bool operator==(const AuditEvent&) const = default;
};

// The instant of a stamp written with its offset; none when the text is no such time.
std::optional<qint64> auditInstantMillis(const QString& timestamp);

}  // namespace brelvo
