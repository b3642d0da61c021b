#pragma once

// Laybys: goods set aside for a customer who pays them off over time, a snapshot of the order's
// lines, and the layby's ledger, in the map forms the layby items hold.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

enum class LaybyStatus { active, completed, cancelled, expired };
enum class LaybyEventType { create, deposit, payment, complete, cancel, refund };

// "active", "completed", "cancelled", "expired"; "create", "deposit", "payment", ...
QString dbName(LaybyStatus status);
QString dbName(LaybyEventType type);
namespace LaybyStatuses {
std::optional<LaybyStatus> fromDbName(const QString& text);   // any letter case
}
namespace LaybyEventTypes {
std::optional<LaybyEventType> fromDbName(const QString& text);
}

// One line of a layby's snapshot of its order.
struct LaybyItem {
    QString productId{};
    QString name{};
    int qty = 0;
    double price = 0;                 // per unit
    std::optional<QString> options{};  // "name:price" joined with ";"

    QJsonObject toMap() const;
    // Throws FormatException without text "pid" and "name" and numbers "qty" and "price".
    static LaybyItem fromMap(const QJsonObject& map);

    bool operator==(const LaybyItem&) const = default;
};

struct Layby {
    QString id{};                     // 14 UTC digits, "#", 8 characters
    QString customerId{};
    QString customerName{};           // as when the layby was made
    std::optional<QString> customerPhone{};
    std::optional<QString> customerEmail{};
    LaybyStatus status = LaybyStatus::active;
    QString orderId{};
    QList<LaybyItem> items{};
    double totalAmount = 0;
    double amountPaid = 0;
    QString createdAt{};              // ISO-8601 UTC
    std::optional<QString> completedAt{};
    std::optional<QString> expiryAt{};
    std::optional<QString> cancelledAt{};
    std::optional<QString> notes{};
    QString lastUpdatedAt{};          // createdAt when not given

    // Total less paid, to cents; below zero when overpaid.
    double amountRemaining() const;
    bool isComplete() const { return amountRemaining() <= 0; }
    QString reference() const { return referenceFor(id); }
    // The printed reference: the id up to its first "#".
    static QString referenceFor(const QString& id);

    // Optional keys only when set.
    QJsonObject toMap() const;
    // Throws FormatException without text "id", "custId", "custName", "ordId", "createdAt" and
    // "status" and a list "items".
    static Layby fromMap(const QJsonObject& map);

    bool operator==(const Layby&) const = default;
};

// One entry of a layby's ledger.
struct LaybyTransaction {
    QString laybyId{};
    LaybyEventType type = LaybyEventType::create;
    std::optional<double> amount{};
    double balanceAfter = 0;
    std::optional<QString> orderId{};
    std::optional<QString> paymentId{};
    std::optional<QString> userId{};
    std::optional<QString> note{};
    QString timestamp{};              // ISO-8601 UTC
    QString id{};                     // 14 UTC digits, "#", 8 characters
    std::optional<QString> idempotencyKey{};

    QJsonObject toMap() const;
    // Throws FormatException without text "lId", "type", "ts" and "id".
    static LaybyTransaction fromMap(const QJsonObject& map);

    bool operator==(const LaybyTransaction&) const = default;
};

}  // namespace brelvo
