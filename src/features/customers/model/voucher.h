#pragma once

// Gift vouchers and their ledger entries, in the stored map form the voucher items hold.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

enum class VoucherStatus { active, partialUsed, fullyUsed, cancelled, expired };
enum class VoucherSourceType { standard, sponsored };
enum class VoucherEventType { issue, redeem, refund, void_, reinstate, expire };

// "active", "partial_used", "fully_used", "cancelled", "expired"
QString dbName(VoucherStatus status);
QString dbName(VoucherSourceType source);
QString dbName(VoucherEventType type);
// The stored name with "_" as a blank, for sentences: "fully used".
QString spokenName(VoucherStatus status);
namespace VoucherStatuses {
std::optional<VoucherStatus> fromDbName(const QString& text);   // any letter case
// Not cancelled, expired nor fully used.
bool redeemable(VoucherStatus status);
}
namespace VoucherSourceTypes {
std::optional<VoucherSourceType> fromDbName(const QString& text);
}
namespace VoucherEventTypes {
std::optional<VoucherEventType> fromDbName(const QString& text);
}

// A gift voucher: what a receipt prints of one sold in the sale, and its stored record.
struct Voucher {
    QString code{};                          // as printed: four characters, "-", three
    double originalValue = 0;                // value at issue
    std::optional<QString> expiresAt{};      // ISO-8601 UTC; none never expires
    std::optional<QString> customerName{};   // the buyer
    QString id{};                            // 14 UTC digits, "#", 8 characters
    QString normalizedCode{};
    VoucherStatus status = VoucherStatus::active;
    double currentValue = 0;                 // left to redeem
    std::optional<QString> purchaseOrderId{};
    std::optional<QString> lineKey{};        // line id + "#" + the unit's position
    std::optional<QString> purchasedByCustomerId{};
    std::optional<QString> note{};
    std::optional<QString> referenceId{};
    std::optional<QString> normalizedReferenceId{};
    QString issuedAt{};
    VoucherSourceType source = VoucherSourceType::standard;
    QString lastUpdatedAt{};                 // issuedAt when not given
    std::optional<QString> batchId{};

    // Optional keys only when set.
    QJsonObject toMap() const;
    // Throws FormatException without text "id", "code", "nCode", "status", "issuedAt" and
    // "source", or with an optional key that is not a text.
    static Voucher fromMap(const QJsonObject& map);

    bool operator==(const Voucher&) const = default;
};

// One entry of a voucher's ledger.
struct VoucherTransaction {
    QString voucherId{};
    VoucherEventType type = VoucherEventType::issue;
    double amount = 0;
    double balanceAfter = 0;
    std::optional<QString> orderId{};
    std::optional<QString> paymentId{};
    std::optional<QString> userId{};
    std::optional<QString> note{};
    QString timestamp{};
    QString id{};
    std::optional<QString> idempotencyKey{};   // a redemption's payment id
    std::optional<QString> batchId{};

    QJsonObject toMap() const;
    // Throws FormatException without text "vId", "type", "ts" and "id".
    static VoucherTransaction fromMap(const QJsonObject& map);

    bool operator==(const VoucherTransaction&) const = default;
};

}  // namespace brelvo
