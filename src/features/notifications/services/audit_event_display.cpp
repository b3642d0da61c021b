/*
 * Turns audit events into the text and tones shown to the user. Labels, titles and tones come from
 * one table indexed by the action's enum value, with a fallback for actions outside it. Times go
 * through one parser that keeps the written wall-clock time, and metadata is read key by key, so
 * an event that lacks a key simply shows less. Nothing here keeps state between calls.
 */
#include "features/notifications/services/audit_event_display.h"

#include "core/audit/audit_repository.h"
#include "utils/date_extensions.h"

#include <QJsonArray>

#include <array>

namespace brelvo {

namespace {

struct AuditActionShown {
    const char* filterLabel;
    const char* title;
    AuditTone tone;
};

// Rows are found by position, so they must stand in the order of the AuditAction values. Too many
// rows fail to compile, but too few leave zeroed rows with null texts at the end, so a new action
// needs its row at the same place. The texts are read as Latin-1, so keep them to plain ASCII.
constexpr std::array<AuditActionShown, kAuditActionCount> kAuditShown{{
    {"Discount", "Discount Applied", AuditTone::accent},
    {"Cart Deleted", "Cart Deleted", AuditTone::warning},
    {"Item Deleted", "Cart Item Deleted", AuditTone::warning},
    {"Payment Voided", "Payment Voided", AuditTone::accent},
    {"Cash Payment", "Cash Payment", AuditTone::accent},
    {"Price Override", "Price Override", AuditTone::accent},
    {"Voucher Voided", "Voucher Voided", AuditTone::accent},
    {"Voucher Deleted", "Voucher Deleted", AuditTone::accent},
    {"Voucher Re-enabled", "Voucher Re-enabled", AuditTone::accent},
    {"Permission Override", "Manager Permission Override", AuditTone::accent},
    {"No-Sale Drawer Open", "Drawer Opened (No Sale)", AuditTone::accent},
    {"Cashup Corrected", "Cashup Corrected After Close", AuditTone::accent},
    {"Cart Created", "Cart Created", AuditTone::accent},
    {"Item Added", "Item Added to Cart", AuditTone::accent},
    {"Item Updated", "Item Updated in Cart", AuditTone::accent},
    {"Customer Assigned", "Customer Assigned", AuditTone::accent},
    {"Note Added", "Note Added", AuditTone::accent},
    {"Table Assigned", "Table Assigned", AuditTone::accent},
    {"Cashout Added", "Cashout Added", AuditTone::accent},
    {"Converted to Layby", "Converted to Layby", AuditTone::accent},
    {"Layby Cancelled", "Layby Cancelled", AuditTone::accent},
    {"Receipt Printed", "Receipt Printed", AuditTone::accent},
    {"Docket Printed", "Docket Printed", AuditTone::accent},
    {"Payment", "Payment Completed", AuditTone::accent},
    {"Refund", "Refund Issued", AuditTone::accent},
    {"Loyalty Not Deducted", "Loyalty Reward Not Deducted", AuditTone::accent},
    {"Register Tested", "Register Tested", AuditTone::accent},
    {"Staff Login", "Staff Login", AuditTone::accent},
    {"Staff Logout", "Staff Logout", AuditTone::accent},
    {"Food Safety Dismissed", "Food Safety Forms Dismissed", AuditTone::warning},
    {"Food Safety Record Corrected", "Food Safety Record Corrected", AuditTone::accent},
    {"User Login", "User Logged In", AuditTone::accent},
    {"New User", "New User Created", AuditTone::success},
    {"New Site", "New Site Created", AuditTone::success},
    {"Site Configured", "Site Features Configured", AuditTone::success},
    {"Password Change", "Password Changed", AuditTone::accent},
    {"User Update", "User Record Updated", AuditTone::accent},
    {"Failed Login", "Failed Login Attempt", AuditTone::danger},
    {"Payment Discarded", "Pending Payment Discarded", AuditTone::warning},
    {"Time Entry Edited", "Staff Time Entry Edited", AuditTone::accent},
    {"Vouchers Issued", "Sponsored Vouchers Issued", AuditTone::accent},
    {"Account Changed", "Customer Account Changed by Hand", AuditTone::warning},
    {"Stamps Set", "Loyalty Stamps Set by Hand", AuditTone::accent},
    {"Site Reset", "Site Data Reset", AuditTone::danger},
    {"Site Deleted", "Site Deleted", AuditTone::danger},
}};

// Null for an action outside the table, which the callers must check. The cast to an unsigned type
// turns a negative value into a huge index, so the single comparison covers both ends.
const AuditActionShown* auditShownOf(AuditAction action)
{
    const auto index = static_cast<std::size_t>(action);
    return index < kAuditShown.size() ? &kAuditShown[index] : nullptr;
}

// Empty when the timestamp does not parse; rowTime() and longTime() each choose their own
// fallback.
std::optional<QDateTime> auditWallClock(const AuditEvent& event)
{
    // Read in UTC so no zone of this device moves or drops the written wall-clock time.
    return DateTimeTz::tryParseToSame(event.timestamp, QTimeZone::utc());
}

}  // namespace

QString auditFilterLabel(AuditAction action)
{
    const AuditActionShown* shown = auditShownOf(action);
    return shown ? QString::fromLatin1(shown->filterLabel) : QString();
}

// An action outside the table is neutral, a tone no row uses, so it does not pass for a known one.
AuditTone auditTone(AuditAction action)
{
    const AuditActionShown* shown = auditShownOf(action);
    return shown ? shown->tone : AuditTone::neutral;
}

// An action outside the table is shown with the code the event carried, so the row still tells the
// reader something.
QString AuditEventDisplay::actionDescription(const AuditEvent& event)
{
    if (const AuditActionShown* shown = auditShownOf(event.action))
        return QString::fromLatin1(shown->title);
    return QStringLiteral("Unknown action (%1)").arg(event.unknownCode);
}

// Joins the parts that are present in a fixed order: cart, discount, amount, reason, forms. With
// the value texts 12, 10 and Damaged for cart, percentage discount and reason, the result is "Cart
// 12, 10%, Damaged". The result is empty when none of these keys is there. contains() tests for
// the key alone, so a key that holds JSON null still adds a part.
QString AuditEventDisplay::details(const AuditEvent& event)
{
    const QJsonObject& m = event.metadata;
    const auto text = [&m](const char* key) { return auditValueText(m.value(QLatin1String(key))); };
    QStringList parts;
    if (m.contains(QLatin1String("cartId")))
        parts.append(QStringLiteral("Cart ") + text("cartId"));
    const auto money = [&m](const char* key) { return QLatin1Char('$') + auditMoneyText(m.value(QLatin1String(key))); };
    // Only the type "percentage" gets a percent sign; a value with another type is shown as
    // dollars.
    if (m.contains(QLatin1String("discountValue")))
        parts.append(text("discountType") == QLatin1String("percentage") ? text("discountValue") + QLatin1Char('%')
                                                                         : money("discountValue"));
    if (m.contains(QLatin1String("amount")))
        parts.append(money("amount"));
    if (m.contains(QLatin1String("reason")))
        parts.append(text("reason"));
    // A missing key gives an undefined value, which is no array, so it is skipped like an empty
    // list. An empty list would otherwise add an empty part and leave a stray comma.
    const QJsonValue forms = m.value(QLatin1String("forms"));
    if (forms.isArray() && !forms.toArray().isEmpty()) {
        QStringList names;
        for (const QJsonValue& name : forms.toArray())
            names.append(auditValueText(name));
        parts.append(names.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral(", "));
}

// The placeholder has the same shape as a time such as 14:05, so a row with an unreadable
// timestamp still lines up.
QString AuditEventDisplay::rowTime(const AuditEvent& event)
{
    const std::optional<QDateTime> at = auditWallClock(event);
    return at ? formatDate(*at, QStringLiteral("HH:mm")) : QStringLiteral("--:--");
}

// Falls back to the raw timestamp and not to a placeholder, so the detail view still shows what
// was recorded.
QString AuditEventDisplay::longTime(const AuditEvent& event)
{
    const std::optional<QDateTime> at = auditWallClock(event);
    return at ? formatDate(*at, QStringLiteral("EEE dd MMM y, HH:mm:ss")) : event.timestamp;
}

// Who and Time are there for any event; the entity lines appear only when the event has them, as
// an empty optional must not be dereferenced.
QList<QPair<QString, QString>> AuditEventDisplay::pairs(const AuditEvent& event)
{
    QList<QPair<QString, QString>> shown{{QStringLiteral("Who"), event.actorName},
                                         {QStringLiteral("Time"), longTime(event)}};
    if (event.entityType)
        shown.append({QStringLiteral("Entity"), *event.entityType});
    if (event.entityId)
        shown.append({QStringLiteral("Entity ID"), *event.entityId});
    return shown;
}

// QJsonObject keeps its keys sorted, so the pairs come out in key order and not in the order they
// were written. Money texts are added as they are, without the dollar sign that details() puts in
// front.
QList<QPair<QString, QString>> AuditEventDisplay::metadataPairs(const AuditEvent& event)
{
    QList<QPair<QString, QString>> shown;
    for (auto it = event.metadata.begin(); it != event.metadata.end(); ++it)
        shown.append({it.key(), isAuditMoneyKey(it.key()) ? auditMoneyText(it.value()) : auditValueText(it.value())});
    return shown;
}

}  // namespace brelvo
