#include "features/customers/model/layby.h"

#include "exceptions/format_exception.h"
#include "utils/double_extensions.h"
#include "utils/json_fields.h"
#include "utils/stored_names.h"

#include <QJsonArray>


namespace brelvo {

namespace {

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
    return toTwoDecimals(totalAmount - amountPaid);
}

QString Layby::referenceFor(const QString& id)
{
    const qsizetype hash = id.indexOf(QLatin1Char('#'));
    return hash < 0 ? id : id.left(hash);
}

QJsonObject LaybyItem::toMap() const
{
    QJsonObject map{{"pid", productId}, {"name", name}, {"qty", qty}, {"price", price}};
    insertNonEmptyText(map, "opts", options);
    return map;
}

LaybyItem LaybyItem::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map);
    return LaybyItem{.productId = fields.required<QString>(QStringLiteral("pid")),
                     .name = fields.required<QString>(QStringLiteral("name")),
                     .qty = static_cast<int>(fields.required<double>(QStringLiteral("qty"))),
                     .price = fields.required<double>(QStringLiteral("price")),
                     .options = fields.optional<QString>(QStringLiteral("opts"))};
}

QJsonObject Layby::toMap() const
{
    QJsonArray lines;
    for (const LaybyItem& item : items)
        lines.append(item.toMap());
    QJsonObject map{{"id", id}, {"custId", customerId}, {"custName", customerName}};
    insertNonEmptyText(map, "custPhone", customerPhone);
    insertNonEmptyText(map, "custEmail", customerEmail);
    map.insert("status", dbName(status));
    map.insert("ordId", orderId);
    map.insert("items", lines);
    map.insert("totalAmt", totalAmount);
    map.insert("paid", amountPaid);
    map.insert("createdAt", createdAt);
    insertNonEmptyText(map, "completedAt", completedAt);
    insertNonEmptyText(map, "expAt", expiryAt);
    insertNonEmptyText(map, "cancelledAt", cancelledAt);
    insertNonEmptyText(map, "notes", notes);
    map.insert("updAt", lastUpdatedAt.isEmpty() ? createdAt : lastUpdatedAt);
    return map;
}

Layby Layby::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map);
    const auto text = [&fields](const char* key) { return fields.required<QString>(QLatin1String(key)); };
    const auto maybe = [&fields](const char* key) { return fields.optional<QString>(QLatin1String(key)); };
    Layby layby;
    layby.id = text("id");
    layby.customerId = text("custId");
    layby.customerName = text("custName");
    layby.customerPhone = maybe("custPhone");
    layby.customerEmail = maybe("custEmail");
    layby.status = LaybyStatuses::fromDbName(text("status")).value_or(LaybyStatus::active);
    layby.orderId = text("ordId");
    for (const QJsonValue& line : fields.required<QJsonArray>(QStringLiteral("items"))) {
        if (!line.isObject())
            throw FormatException(QStringLiteral("\"items\" must be a list of maps"));
        layby.items.append(LaybyItem::fromMap(line.toObject()));
    }
    layby.totalAmount = fields.valueOr<double>(QStringLiteral("totalAmt"), 0);
    layby.amountPaid = fields.valueOr<double>(QStringLiteral("paid"), 0);
    layby.createdAt = text("createdAt");
    layby.completedAt = maybe("completedAt");
    layby.expiryAt = maybe("expAt");
    layby.cancelledAt = maybe("cancelledAt");
    layby.notes = maybe("notes");
    layby.lastUpdatedAt = maybe("updAt").value_or(layby.createdAt);
    return layby;
}

QJsonObject LaybyTransaction::toMap() const
{
    QJsonObject map{{"lId", laybyId}, {"type", dbName(type)}};
    insertSet(map, "amt", amount);
    map.insert("balAfter", balanceAfter);
    insertNonEmptyText(map, "ordId", orderId);
    insertNonEmptyText(map, "payId", paymentId);
    insertNonEmptyText(map, "user", userId);
    insertNonEmptyText(map, "note", note);
    map.insert("ts", timestamp);
    map.insert("id", id);
    insertNonEmptyText(map, "idmp", idempotencyKey);
    return map;
}

LaybyTransaction LaybyTransaction::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map);
    const auto text = [&fields](const char* key) { return fields.required<QString>(QLatin1String(key)); };
    const auto maybe = [&fields](const char* key) { return fields.optional<QString>(QLatin1String(key)); };
    LaybyTransaction entry;
    entry.laybyId = text("lId");
    entry.type = LaybyEventTypes::fromDbName(text("type")).value_or(LaybyEventType::create);
    entry.amount = fields.optional<double>(QStringLiteral("amt"));
    entry.balanceAfter = fields.valueOr<double>(QStringLiteral("balAfter"), 0);
    entry.orderId = maybe("ordId");
    entry.paymentId = maybe("payId");
    entry.userId = maybe("user");
    entry.note = maybe("note");
    entry.timestamp = text("ts");
    entry.id = text("id");
    entry.idempotencyKey = maybe("idmp");
    return entry;
}

}  // namespace brelvo
