#pragma once

// A stock movement: one signed change of one item at one site, in the item's base unit, with the
// cost at which it moved and what caused it. Stock changes only by movements; a posted one is
// never changed, a correction is a further movement.

#include "features/inventory/model/stock_item.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

enum class StockMovementType {
    received,
    sold,
    returned,
    wasted,
    adjusted,
    counted,
    transferOut,  // the last four are read, never written here
    transferIn,
    produced,
    consumed,
};

QString dbName(StockMovementType type);  // "transfer_out"
namespace StockMovementTypes {
// Letter case ignored; none for none or unknown text.
std::optional<StockMovementType> fromDbName(const std::optional<QString>& text);
}  // namespace StockMovementTypes

// Why stock was adjusted or wasted.
enum class MovementReason {
    expired,
    dropped,
    mistake,
    quality,
    customerReturn,
    shrink,
    staffMeal,
    comp,
    opening,
    correction,
    found,
    madeHere,
    other,
};

QString dbName(MovementReason reason);  // "staff_meal"
QString label(MovementReason reason);   // "Staff Meal"
namespace MovementReasons {
std::optional<MovementReason> fromDbName(const std::optional<QString>& text);
}  // namespace MovementReasons

// What caused a movement: "order", "receipt", "count", "countVoid", "adjust", "wastage".
struct StockMovementRef {
    QString kind{};
    QString id{};
    std::optional<QString> line{};  // for an order, the cart line positions joined with ","

    QJsonObject toJson() const;
    static StockMovementRef fromJson(const QJsonObject& json);

    bool operator==(const StockMovementRef&) const = default;
};

// What a movement may carry besides its change.
struct StockMovementDetails {
    std::optional<QString> reason{};
    std::optional<QString> note{};
    std::optional<StockLot> lot{};
    std::optional<QString> userId{};
};

struct StockMovement {
    QString movementId{};  // derived from its cause: the posting's idempotency key
    QString siteId{};
    QString itemId{};
    StockMovementType type = StockMovementType::adjusted;
    double qtyBase = 0;   // signed: positive adds stock
    double unitCost = 0;  // per base unit; 0 when no cost is known
    std::optional<StockMovementRef> ref{};
    std::optional<QString> reason{};  // a MovementReason's stored name
    std::optional<QString> note{};
    std::optional<StockLot> lot{};
    std::optional<QString> userId{};
    std::optional<QString> device{};  // never set here; carried as read
    QString ts{};                     // ISO-8601 in UTC, ending in "Z"
    QString ts14{};                   // its first 14 digits: year to second

    // Stamped with `at`, taken in UTC.
    static StockMovement create(QString movementId, QString siteId, QString itemId, StockMovementType type,
                                double qtyBase, double unitCost, std::optional<StockMovementRef> ref,
                                const QDateTime& at, StockMovementDetails details = {});

    // "STOCKMOVE#" + ts14 + "#" + id: a site's movements sort by second, then id.
    QString sk() const;
    // The posting marker's key.
    QString moveIdSk() const;

    QJsonObject toJson() const;
    static StockMovement fromJson(const QJsonObject& json);

    bool operator==(const StockMovement&) const = default;
};

// The UTC text and 14-digit stamp of an instant, as movements carry them.
QString movementTs(const QDateTime& at);
QString movementTs14(const QDateTime& at);

}  // namespace brelvo
