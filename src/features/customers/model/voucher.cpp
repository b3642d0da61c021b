#include "features/customers/model/voucher.h"

#include "utils/json_fields.h"
#include "utils/stored_names.h"


namespace brelvo {

namespace {

constexpr std::array kVoucherStatuses{std::pair{VoucherStatus::active, "active"},
                               std::pair{VoucherStatus::partialUsed, "partial_used"},
                               std::pair{VoucherStatus::fullyUsed, "fully_used"},
                               std::pair{VoucherStatus::cancelled, "cancelled"},
                               std::pair{VoucherStatus::expired, "expired"}};
constexpr std::array kVoucherSources{std::pair{VoucherSourceType::standard, "standard"},
                              std::pair{VoucherSourceType::sponsored, "sponsored"}};
constexpr std::array kVoucherEvents{std::pair{VoucherEventType::issue, "issue"},   std::pair{VoucherEventType::redeem, "redeem"},
                             std::pair{VoucherEventType::refund, "refund"}, std::pair{VoucherEventType::void_, "void"},
                             std::pair{VoucherEventType::reinstate, "reinstate"},
                             std::pair{VoucherEventType::expire, "expire"}};

}  // namespace

QString dbName(VoucherStatus status) { return storedNameOf(kVoucherStatuses, status); }
QString dbName(VoucherSourceType source) { return storedNameOf(kVoucherSources, source); }
QString dbName(VoucherEventType type) { return storedNameOf(kVoucherEvents, type); }

QString spokenName(VoucherStatus status)
{
    return dbName(status).replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::optional<VoucherStatus> VoucherStatuses::fromDbName(const QString& text) { return valueOfStoredName(kVoucherStatuses, text); }
std::optional<VoucherSourceType> VoucherSourceTypes::fromDbName(const QString& text) { return valueOfStoredName(kVoucherSources, text); }
std::optional<VoucherEventType> VoucherEventTypes::fromDbName(const QString& text) { return valueOfStoredName(kVoucherEvents, text); }

bool VoucherStatuses::redeemable(VoucherStatus status)
{
    return status == VoucherStatus::active || status == VoucherStatus::partialUsed;
}

QJsonObject Voucher::toMap() const
{
    QJsonObject map{{"id", id},
                    {"code", code},
                    {"nCode", normalizedCode},
                    {"status", dbName(status)},
                    {"origVal", originalValue},
                    {"currVal", currentValue},
                    {"issuedAt", issuedAt},
                    {"source", dbName(source)},
                    {"updAt", lastUpdatedAt.isEmpty() ? issuedAt : lastUpdatedAt}};
    insertSet(map, "ordId", purchaseOrderId);
    insertSet(map, "lineKey", lineKey);
    insertSet(map, "custId", purchasedByCustomerId);
    insertSet(map, "custName", customerName);
    insertSet(map, "note", note);
    insertSet(map, "refId", referenceId);
    insertSet(map, "nRefId", normalizedReferenceId);
    insertSet(map, "expAt", expiresAt);
    insertSet(map, "batchId", batchId);
    return map;
}

Voucher Voucher::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map);
    const auto text = [&fields](const char* key) { return fields.required<QString>(QLatin1String(key)); };
    const auto maybe = [&fields](const char* key) { return fields.optional<QString>(QLatin1String(key)); };
    Voucher voucher;
    voucher.id = text("id");
    voucher.code = text("code");
    voucher.normalizedCode = text("nCode");
    voucher.status = VoucherStatuses::fromDbName(text("status")).value_or(VoucherStatus::active);
    voucher.originalValue = fields.valueOr<double>(QStringLiteral("origVal"), 0);
    voucher.currentValue = fields.valueOr<double>(QStringLiteral("currVal"), 0);
    voucher.purchaseOrderId = maybe("ordId");
    voucher.lineKey = maybe("lineKey");
    voucher.purchasedByCustomerId = maybe("custId");
    voucher.customerName = maybe("custName");
    voucher.note = maybe("note");
    voucher.referenceId = maybe("refId");
    voucher.normalizedReferenceId = maybe("nRefId");
    voucher.issuedAt = text("issuedAt");
    voucher.expiresAt = maybe("expAt");
    voucher.source = VoucherSourceTypes::fromDbName(text("source")).value_or(VoucherSourceType::standard);
    voucher.lastUpdatedAt = maybe("updAt").value_or(voucher.issuedAt);
    voucher.batchId = maybe("batchId");
    return voucher;
}

QJsonObject VoucherTransaction::toMap() const
{
    QJsonObject map{{"vId", voucherId},     {"type", dbName(type)}, {"amt", amount},
                    {"balAfter", balanceAfter}, {"ts", timestamp},  {"id", id}};
    insertSet(map, "ordId", orderId);
    insertSet(map, "payId", paymentId);
    insertSet(map, "user", userId);
    insertSet(map, "note", note);
    insertSet(map, "idmp", idempotencyKey);
    insertSet(map, "batchId", batchId);
    return map;
}

VoucherTransaction VoucherTransaction::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map);
    const auto text = [&fields](const char* key) { return fields.required<QString>(QLatin1String(key)); };
    const auto maybe = [&fields](const char* key) { return fields.optional<QString>(QLatin1String(key)); };
    VoucherTransaction entry;
    entry.voucherId = text("vId");
    entry.type = VoucherEventTypes::fromDbName(text("type")).value_or(VoucherEventType::issue);
    entry.amount = fields.valueOr<double>(QStringLiteral("amt"), 0);
    entry.balanceAfter = fields.valueOr<double>(QStringLiteral("balAfter"), 0);
    entry.orderId = maybe("ordId");
    entry.paymentId = maybe("payId");
    entry.userId = maybe("user");
    entry.note = maybe("note");
    entry.timestamp = text("ts");
    entry.id = text("id");
    entry.idempotencyKey = maybe("idmp");
    entry.batchId = maybe("batchId");
    return entry;
}

}  // namespace brelvo
