/*
 * Converts laybys, their order lines and their ledger entries to and from JSON maps, and works out
 * what is still owed. Layby and LaybyTransaction each have a field table whose rows tie a key to a
 * member, and toMap and fromMap both run over that table. LaybyItem is small enough to name its
 * keys by hand in both directions. Statuses and event types pass through the name tables, which
 * also serve both ways.
 */
#include "features/customers/model/layby.h"

#include "exceptions/format_exception.h"
#include "utils/double_extensions.h"
#include "utils/field_table.h"
#include "utils/json_fields.h"
#include "utils/stored_names.h"

#include <QJsonArray>


namespace brelvo {

namespace {

// These texts are what stored laybys hold, so changing one leaves items written earlier with a
// name that no longer matches.
constexpr std::array kLaybyStatuses{std::pair{LaybyStatus::active, "active"}, std::pair{LaybyStatus::completed, "completed"},
                               std::pair{LaybyStatus::cancelled, "cancelled"},
                               std::pair{LaybyStatus::expired, "expired"}};
constexpr std::array kLaybyEvents{std::pair{LaybyEventType::create, "create"},   std::pair{LaybyEventType::deposit, "deposit"},
                             std::pair{LaybyEventType::payment, "payment"}, std::pair{LaybyEventType::complete, "complete"},
                             std::pair{LaybyEventType::cancel, "cancel"},   std::pair{LaybyEventType::refund, "refund"}};

// Optional texts are left out when empty as well as when none.
void insertNonEmptyText(QJsonObject& map, const char* key, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        map.insert(QLatin1String(key), *value);
}

}  // namespace

QString dbName(LaybyStatus status) { return storedNameOf(kLaybyStatuses, status); }
QString dbName(LaybyEventType type) { return storedNameOf(kLaybyEvents, type); }
std::optional<LaybyStatus> LaybyStatuses::fromDbName(const QString& text) { return valueOfStoredName(kLaybyStatuses, text); }
std::optional<LaybyEventType> LaybyEventTypes::fromDbName(const QString& text) { return valueOfStoredName(kLaybyEvents, text); }

double Layby::amountRemaining() const
{
    // Rounding matters to isComplete, which tests for zero or less. Ten payments of 0.10 add up to
    // 0.9999999999999999 as doubles, so a total of 1.00 would seem to leave a tiny rest; rounded
    // to cents it is 0.
    return toTwoDecimals(totalAmount - amountPaid);
}

QString Layby::referenceFor(const QString& id)
{
    const qsizetype hash = id.indexOf(QLatin1Char('#'));
    // "20240102030405#AB12CD34" gives "20240102030405"; an id without "#" is its own reference.
    // Ids that differ only after the "#" share one reference, so it can't stand in for the id as a
    // key.
    return hash < 0 ? id : id.left(hash);
}

QJsonObject LaybyItem::toMap() const
{
    QJsonObject map{{"pid", productId}, {"name", name}, {"qty", qty}, {"price", price}};
    // Empty options are left out, so they read back as none and the copy doesn't compare equal to
    // the original.
    insertNonEmptyText(map, "opts", options);
    return map;
}

LaybyItem LaybyItem::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map);
    // The keys must match those in toMap. JSON numbers are doubles, so the quantity is read as one
    // and cut to a whole number: 2.7 becomes 2.
    return LaybyItem{.productId = fields.required<QString>(QStringLiteral("pid")),
                     .name = fields.required<QString>(QStringLiteral("name")),
                     .qty = static_cast<int>(fields.required<double>(QStringLiteral("qty"))),
                     .price = fields.required<double>(QStringLiteral("price")),
                     .options = fields.optional<QString>(QStringLiteral("opts"))};
}

// Read in this order: the last update's time falls back to the creation's.
const fields::Table<Layby, 16> kLaybyFields{
    fields::needed<&Layby::id>("id"),
    fields::needed<&Layby::customerId>("custId"),
    fields::needed<&Layby::customerName>("custName"),
    fields::maybeText<&Layby::customerPhone>("custPhone"),
    fields::maybeText<&Layby::customerEmail>("custEmail"),
    fields::named<&Layby::status, &LaybyStatuses::fromDbName, LaybyStatus::active>("status"),
    fields::needed<&Layby::orderId>("ordId"),
    fields::Field<Layby>{"items",
                         [](const Layby& layby, QJsonObject& map, const QString& key) {
                             // The list is written even when empty, because reading requires the
                             // key.
                             QJsonArray lines;
                             for (const LaybyItem& item : layby.items)
                                 lines.append(item.toMap());
                             map.insert(key, lines);
                         },
                         [](Layby& layby, const JsonFields& fields, const QJsonObject&, const QString& key) {
                             for (const QJsonValue& line : fields.required<QJsonArray>(key)) {
                                 // toObject would turn a line that is no map into an empty one,
                                 // and the error would then complain of a missing "pid" instead of
                                 // the list itself.
                                 if (!line.isObject())
                                     throw FormatException(QStringLiteral("\"items\" must be a list of maps"));
                                 // Lines are appended, so the layby being read has to start with
                                 // an empty list.
                                 layby.items.append(LaybyItem::fromMap(line.toObject()));
                             }
                         }},
    fields::plain<&Layby::totalAmount>("totalAmt"),
    fields::plain<&Layby::amountPaid>("paid"),
    fields::needed<&Layby::createdAt>("createdAt"),
    fields::maybeText<&Layby::completedAt>("completedAt"),
    fields::maybeText<&Layby::expiryAt>("expAt"),
    fields::maybeText<&Layby::cancelledAt>("cancelledAt"),
    fields::maybeText<&Layby::notes>("notes"),
    fields::Field<Layby>{"updAt",
                         [](const Layby& layby, QJsonObject& map, const QString& key) {
                             // Always written. A layby with no update time is stored with its
                             // creation time and therefore reads back with that time set.
                             map.insert(key, layby.lastUpdatedAt.isEmpty() ? layby.createdAt : layby.lastUpdatedAt);
                         },
                         [](Layby& layby, const JsonFields& fields, const QJsonObject&, const QString& key) {
                             layby.lastUpdatedAt = fields.optional<QString>(key).value_or(layby.createdAt);
                         }},
};

// The amount may be none, which stays distinct from an amount of zero; the balance after the entry
// is a plain number. The row count is part of the table's type, so a new row has to raise it.
const fields::Table<LaybyTransaction, 11> kLaybyTransactionFields{
    fields::needed<&LaybyTransaction::laybyId>("lId"),
    fields::named<&LaybyTransaction::type, &LaybyEventTypes::fromDbName, LaybyEventType::create>("type"),
    fields::maybe<&LaybyTransaction::amount>("amt"),
    fields::plain<&LaybyTransaction::balanceAfter>("balAfter"),
    fields::maybeText<&LaybyTransaction::orderId>("ordId"),
    fields::maybeText<&LaybyTransaction::paymentId>("payId"),
    fields::maybeText<&LaybyTransaction::userId>("user"),
    fields::maybeText<&LaybyTransaction::note>("note"),
    fields::needed<&LaybyTransaction::timestamp>("ts"),
    fields::needed<&LaybyTransaction::id>("id"),
    fields::maybeText<&LaybyTransaction::idempotencyKey>("idmp"),
};

QJsonObject Layby::toMap() const
{
    // Each key stands once in the table, for writing and reading alike. Renaming one there changes
    // both at once, and laybys stored under the old key no longer supply that field.
    return fields::write(*this, kLaybyFields);
}

Layby Layby::fromMap(const QJsonObject& map)
{
    return fields::read(map, kLaybyFields);
}

QJsonObject LaybyTransaction::toMap() const
{
    return fields::write(*this, kLaybyTransactionFields);
}

LaybyTransaction LaybyTransaction::fromMap(const QJsonObject& map)
{
    return fields::read(map, kLaybyTransactionFields);
}

}  // namespace brelvo
