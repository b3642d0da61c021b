/*
 * Turns audit events into the texts of the history rows. CartHistoryRowLook::of() sorts the events
 * by instant and gives each row its time, label, summary and actor. The label comes from a fixed
 * table through auditActionLabel(), while auditMetadataSummary() picks its wording by action and
 * reads the JSON through Metadata, which brings strings, numbers and booleans to one textual form.
 * Actions without wording of their own fall back to firstEntries().
 */
#include "features/pos/ui/order_pages/cart_history_look.h"

#include "core/audit/audit_repository.h"
#include "utils/date_extensions.h"
#include "utils/instant_order.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <array>

namespace brelvo {

namespace {

// Indexed by the numeric value of AuditAction, so the order must follow the enum. A label inserted
// out of step would shift the headings of the actions after it.
constexpr std::array<const char*, kAuditActionCount> kActionLabels{
    "Applied discount",
    "Deleted cart",
    "Removed item from cart",
    "Voided payment",
    "Received cash payment",
    "Overrode price",
    "Voided voucher",
    "Deleted voucher",
    "Re-enabled voucher",
    "Manager permission override",
    "Opened drawer (no sale)",
    "Corrected a cashup",
    "Created new cart",
    "Added item to cart",
    "Updated item in cart",
    "Assigned customer/account",
    "Added note",
    "Assigned table",
    "Added cash-out",
    "Converted to layby order",
    "Cancelled layby",
    "Printed receipt",
    "Printed docket",
    "Completed payment",
    "Issued refund",
    "Loyalty reward not deducted (balance short)",
    "Tested a register",
    "Logged in",
    "Logged out",
    "Dismissed food safety forms due",
    "Corrected a food safety record",
    "User logged in",
    "User account created",
    "Site created",
    "Site features configured",
    "Password changed",
    "User profile updated",
    "Login failed",
    "Discarded pending payment",
    "Edited a staff time entry",
    "Issued sponsored vouchers",
    "Changed a customer account by hand",
    "Set loyalty stamps by hand",
    "Reset a site's data",
    "Deleted a site",
};
// Entries left out of the initialiser would be null, so a last entry that is set proves the table
// full. The order of the labels is not checked by this.
static_assert(kActionLabels.back() != nullptr, "a label for every action");

// Reads the metadata of both sources alike: a missing key and null are absent.
class Metadata {
public:
    explicit Metadata(const QJsonObject& map) : m_map(map) {}

    bool has(const char* key) const
    {
        const QJsonValue value = m_map.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    }
    // `absent` stands in for a missing key or null only; an empty text that is present comes back
    // empty.
    QString text(const char* key, const QString& absent = QString()) const
    {
        return has(key) ? textOf(m_map.value(QLatin1String(key))) : absent;
    }
    // With two decimals; a value that does not read as a number shows as it came.
    QString amount(const char* key) const
    {
        return has(key) ? auditMoneyText(m_map.value(QLatin1String(key))) : QString();
    }
    // A queued event keeps true; one read back from the table carries "true".
    bool isTrue(const char* key) const
    {
        // A missing key gives an empty text and so false. A number is false too, as toString()
        // yields nothing for it.
        const QJsonValue value = m_map.value(QLatin1String(key));
        return value.isBool() ? value.toBool()
                              : value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }

    static QString textOf(const QJsonValue& value)
    {
        switch (value.type()) {
        case QJsonValue::String: return value.toString();
        case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        // Gives a number the form it would have as a text: 2.0 reads "2" and 12.5 reads "12.5".
        case QJsonValue::Double: return QString::number(value.toDouble(), 'g', 15);
        // Null and undefined values end here. The place of the default among the cases has no
        // effect.
        default: return QString();
        case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        }
    }

private:
    // Only a reference, so the JSON object must outlive the reader; auditMetadataSummary() uses
    // both within one call.
    const QJsonObject& m_map;
};

// QJsonObject iterates in key order, so the entries shown are the first by name, not by time of
// logging. Skipped keys do not use up the limit of three: cartId, count 2 and reason "spill" give
// "count: 2, reason: spill".
QString firstEntries(const QJsonObject& map)
{
    QStringList shown;
    for (auto it = map.begin(); it != map.end() && shown.size() < 3; ++it) {
        const QString key = it.key().toLower();
        if (key.endsWith(QLatin1String("id")) || key == QLatin1String("timestamp"))
            continue;
        shown.append(it.key() + QStringLiteral(": ") + Metadata::textOf(it.value()));
    }
    return shown.join(QStringLiteral(", "));
}

}  // namespace

QString auditActionLabel(AuditAction action)
{
    // A value beyond the table, or a negative one, which the cast makes huge, yields an empty
    // label instead of reading past the end.
    const auto index = static_cast<std::size_t>(action);
    return index < kActionLabels.size() ? QString::fromLatin1(kActionLabels[index]) : QString();
}

QString auditMetadataSummary(AuditAction action, const QJsonObject& map)
{
    const Metadata m(map);
    switch (action) {
    case AuditAction::discountApplied: {
        QString text = m.text("discountValue");
        // Value 10 of type "percentage" on "Latte" reads "10% on Latte".
        text += m.text("discountType") == QLatin1String("percentage") ? QStringLiteral("%") : QStringLiteral("$");
        if (m.has("productName"))
            text += QStringLiteral(" on ") + m.text("productName");
        return text;
    }
    case AuditAction::cartItemDeleted:
    case AuditAction::cartItemAdded:
    case AuditAction::cartItemUpdated: {
        // Quantity 2, "Latte" and price 4.5 read "2x Latte ($4.50)". With neither quantity nor
        // name the text is "1x Unknown Item", and without a price the brackets are left out.
        QString text = m.text("quantity", QStringLiteral("1")) + QStringLiteral("x ")
                       + m.text("productName", QStringLiteral("Unknown Item"));
        if (m.has("price"))
            text += QStringLiteral(" ($") + m.amount("price") + QLatin1Char(')');
        return text;
    }
    case AuditAction::paymentVoided:
    case AuditAction::paymentCompleted:
        return (m.has("amount") ? QStringLiteral("$") + m.amount("amount") : QString()) + QStringLiteral(" via ")
               + m.text("paymentType", QStringLiteral("Unknown"));
    case AuditAction::customerAssigned: return m.text("customerName");
    case AuditAction::noteAdded: return QLatin1Char('"') + m.text("note") + QLatin1Char('"');
    case AuditAction::tableAssigned:
        // The key `removed` tells a table taken off the order from one assigned: "Removed from
        // Table 4" against "Table 4".
        return (m.has("removed") && m.isTrue("removed") ? QStringLiteral("Removed from ") : QString())
               + m.text("tableName");
    case AuditAction::cashoutAdded: return m.has("amount") ? QStringLiteral("$") + m.amount("amount") : QString();
    case AuditAction::convertedToLayby: return QStringLiteral("Ref: ") + m.text("laybyId");
    case AuditAction::receiptPrinted:
    case AuditAction::docketPrinted:
        return QStringLiteral("Printer: ") + m.text("printerName", QStringLiteral("Unknown"));
    default: return firstEntries(map);
    }
}

QList<CartHistoryRowLook> CartHistoryRowLook::of(QList<AuditEvent> events, const QTimeZone& zone)
{
    // The list was taken by value, so sorting leaves the caller's order alone. Sorting and display
    // use the same zone, which keeps the shown times in line with the order of the rows.
    sortByInstant(
        events, [&zone](const AuditEvent& e) { return stampInstantMillis(e.timestamp, zone); }, Qt::AscendingOrder);
    QList<CartHistoryRowLook> rows;
    rows.reserve(events.size());
    for (const AuditEvent& event : events) {
        CartHistoryRowLook row;
        // An event whose stamp cannot be read still gets its row, only with an empty time.
        if (const std::optional<qint64> at = stampInstantMillis(event.timestamp, zone))
            row.time = formatDate(QDateTime::fromMSecsSinceEpoch(*at, zone), QStringLiteral("HH:mm"));
        // A newer release's action keeps its code, so the row names it rather than staying blank.
        row.label = event.action == AuditAction::unknown
                        ? QStringLiteral("Unknown action (%1)").arg(event.unknownCode)
                        : auditActionLabel(event.action);
        // The check is needed because some actions produce text even from an empty map: an added
        // item would claim "1x Unknown Item".
        if (!event.metadata.isEmpty())
            row.summary = auditMetadataSummary(event.action, event.metadata);
        row.by = QStringLiteral("By: ") + event.actorName;
        rows.append(std::move(row));
    }
    return rows;
}

}  // namespace brelvo
