/*
 * Converts audit events between the struct, the change queue's JSON and the shared fields of the
 * table's items, and maps each action to its stored code. The queue's reader is strict and adds
 * the metadata itself, while the table's reader reuses the same field code with missing texts
 * allowed. A code not in the list survives reading and writing, because its text travels beside
 * the `unknown` action.
 */
#include "core/audit/audit_event.h"

#include "exceptions/format_exception.h"
#include "utils/instant_order.h"
#include "utils/json_fields.h"

#include <QDateTime>
#include <QJsonValue>
#include <QRegularExpression>

#include <array>

namespace brelvo {

namespace {

// Indexed by the enum's value, so each code must stand at its action's position: a new action goes
// into both lists at the same place. Changing a code that is already stored would make old records
// read as `unknown`.
constexpr std::array<const char*, kAuditActionCount> kAuditCodes{
    "discount_applied",
    "cart_deleted",
    "cart_item_deleted",
    "payment_voided",
    "cash_payment_received",
    "price_overridden",
    "voucher_voided",
    "voucher_deleted",
    "voucher_reinstated",
    "permission_override",
    "no_sale_drawer_opened",
    "cashup_amended",
    "cart_created",
    "cart_item_added",
    "cart_item_updated",
    "customer_assigned",
    "note_added",
    "table_assigned",
    "cashout_added",
    "converted_to_layby",
    "layby_cancelled",
    "receipt_printed",
    "docket_printed",
    "payment_completed",
    "refund_issued",
    "loyalty_redeem_rejected",
    "register_tested",
    "staff_login",
    "staff_logout",
    "food_safety_due_dismissed",
    "food_safety_entry_amended",
    "user_logged_in",
    "user_created",
    "site_created",
    "site_configured",
    "user_password_changed",
    "user_updated",
    "authentication_failed",
    "pending_payment_discarded",
    "time_entry_edited",
    "sponsored_vouchers_issued",
    "customer_account_changed",
    "loyalty_stamps_set",
    "site_reset",
    "site_deleted",
};
// Ties the count to the enum's last known action. It does not compare the order of the two lists,
// which has to be kept by hand.
static_assert(static_cast<int>(AuditAction::siteDeleted) + 1 == kAuditActionCount);

[[noreturn]] void wrongKind(const QString& key, const QString&)
{
    // The second argument is unused; the message names just the key.
    throw FormatException(QStringLiteral("Audit event field \"%1\" has the wrong type").arg(key));
}

}  // namespace

QString auditActionCode(AuditAction action)
{
    const auto index = static_cast<std::size_t>(action);
    // `unknown` comes after the last known action, so its index equals the array's size and gives
    // an empty string.
    return index < kAuditCodes.size() ? QString::fromLatin1(kAuditCodes[index]) : QString();
}

AuditAction auditActionFromCode(const QString& code)
{
    for (std::size_t i = 0; i < kAuditCodes.size(); ++i) {
        if (code == QLatin1String(kAuditCodes[i]))
            return static_cast<AuditAction>(i);
    }
    return AuditAction::unknown;
}

QString AuditEvent::actionCode() const
{
    // A record read with the code "site_archived" holds `unknown` plus that text, and this returns
    // "site_archived" again, so rewriting the record loses nothing.
    return action == AuditAction::unknown ? unknownCode : auditActionCode(action);
}

QJsonObject AuditEvent::toJson() const
{
    // QJsonObject keeps its keys sorted; the set of keys is what the queue relies on.
    return QJsonObject{{"id", id},
                       {"timestamp", timestamp},
                       {"siteId", siteId},
                       {"deviceId", deviceId},
                       {"accountId", accountId},
                       {"userId", userId},
                       {"staffId", jsonOrNull(staffId)},
                       {"actorName", actorName},
                       {"actorId", actorId},
                       {"action", actionCode()},
                       {"entityType", jsonOrNull(entityType)},
                       {"entityId", jsonOrNull(entityId)},
                       {"metadata", metadata}};
}

AuditEvent AuditEvent::fromFields(const JsonFields& fields, bool textsRequired)
{
    // One reader serves both forms: the queue's must hold every text, the table's may lack some,
    // which then read as empty.
    const auto text = [&](const char* key) {
        return textsRequired ? fields.required<QString>(QLatin1String(key))
                             : fields.valueOr<QString>(QLatin1String(key), {});
    };
    AuditEvent event;
    event.id = text("id");
    event.timestamp = text("timestamp");
    event.siteId = text("siteId");
    event.deviceId = text("deviceId");
    event.accountId = text("accountId");
    event.userId = text("userId");
    event.staffId = fields.optional<QString>(QStringLiteral("staffId"));
    event.actorName = text("actorName");
    event.actorId = text("actorId");
    const QString code = text("action");
    event.action = auditActionFromCode(code);
    // Kept only for an unlisted code; for a listed one the enum value alone gives the code back.
    if (event.action == AuditAction::unknown)
        event.unknownCode = code;
    event.entityType = fields.optional<QString>(QStringLiteral("entityType"));
    event.entityId = fields.optional<QString>(QStringLiteral("entityId"));
    return event;
}

AuditEvent AuditEvent::fromJson(const QJsonObject& json)
{
    // Every field read through this object reports a wrong type through wrongKind, hence as a
    // FormatException.
    const JsonFields fields(json, {.fail = &wrongKind});
    AuditEvent event = fromFields(fields, true);
    event.metadata = fields.valueOr<QJsonObject>(QStringLiteral("metadata"), {});
    return event;
}

std::optional<qint64> auditInstantMillis(const QString& timestamp)
{
    // Without its offset a stamp names no instant: it would be read in this machine's zone.
    static const QRegularExpression withOffset(QStringLiteral("(Z|[+-]\\d\\d:\\d\\d)$"));
    // "2026-03-01T09:30:00+13:00" passes and "2026-03-01T09:30:00" gives none. The colon is
    // required, so "+1300" gives none too.
    if (!withOffset.match(timestamp).hasMatch())
        return std::nullopt;
    return stampInstantMillis(timestamp, QTimeZone::utc());
}

}  // namespace brelvo
