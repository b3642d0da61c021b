#include "core/audit/audit_event.h"

#include "exceptions/format_exception.h"
#include "utils/instant_order.h"

#include <QDateTime>
#include <QJsonValue>
#include <QRegularExpression>

#include <array>

namespace brelvo {

namespace {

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
};
static_assert(static_cast<int>(AuditAction::pendingPaymentDiscarded) + 1 == kAuditActionCount);

QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

[[noreturn]] void wrongKind(const QString& key)
{
    throw FormatException(QStringLiteral("Audit event field \"%1\" has the wrong type").arg(key));
}

QString requiredText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        wrongKind(key);
    return value.toString();
}

std::optional<QString> nullableText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        wrongKind(key);
    return value.toString();
}

}  // namespace

QString auditActionCode(AuditAction action)
{
    const auto index = static_cast<std::size_t>(action);
    return index < kAuditCodes.size() ? QString::fromLatin1(kAuditCodes[index]) : QString();
}

AuditAction auditActionFromCode(const QString& code)
{
    for (std::size_t i = 0; i < kAuditCodes.size(); ++i) {
        if (code == QLatin1String(kAuditCodes[i]))
            return static_cast<AuditAction>(i);
    }
    return AuditAction::staffLogin;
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
                       {"staffId", optionalText(staffId)},
                       {"actorName", actorName},
                       {"actorId", actorId},
                       {"action", auditActionCode(action)},
                       {"entityType", optionalText(entityType)},
                       {"entityId", optionalText(entityId)},
                       {"metadata", metadata}};
}

AuditEvent AuditEvent::fromJson(const QJsonObject& json)
{
    AuditEvent event;
    event.id = requiredText(json, QStringLiteral("id"));
    event.timestamp = requiredText(json, QStringLiteral("timestamp"));
    event.siteId = requiredText(json, QStringLiteral("siteId"));
    event.deviceId = requiredText(json, QStringLiteral("deviceId"));
    event.accountId = requiredText(json, QStringLiteral("accountId"));
    event.userId = requiredText(json, QStringLiteral("userId"));
    event.staffId = nullableText(json, QStringLiteral("staffId"));
    event.actorName = requiredText(json, QStringLiteral("actorName"));
    event.actorId = requiredText(json, QStringLiteral("actorId"));
    event.action = auditActionFromCode(requiredText(json, QStringLiteral("action")));
    event.entityType = nullableText(json, QStringLiteral("entityType"));
    event.entityId = nullableText(json, QStringLiteral("entityId"));
    const QJsonValue metadata = json.value(QStringLiteral("metadata"));
    if (!metadata.isNull() && !metadata.isUndefined()) {
        if (!metadata.isObject())
            wrongKind(QStringLiteral("metadata"));
        event.metadata = metadata.toObject();
    }
    return event;
}

std::optional<qint64> auditInstantMillis(const QString& timestamp)
{
    // Without its offset a stamp names no instant: it would be read in this machine's zone.
    static const QRegularExpression withOffset(QStringLiteral("(Z|[+-]\\d\\d:\\d\\d)$"));
    if (!withOffset.match(timestamp).hasMatch())
        return std::nullopt;
    return stampInstantMillis(timestamp, QTimeZone::utc());
}

}  // namespace brelvo
