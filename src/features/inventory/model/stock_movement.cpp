/*
 * Builds stock movements, gives them their keys, and turns them into JSON and back. Types and
 * reasons map to stored names through tables that the enum's value indexes, and names are looked
 * up again on reading. A new movement gets both of its time texts from one moment in UTC, and the
 * shorter one goes into its key. Reading takes both texts as stored and does not work them out
 * again, so a movement keeps the key it was written with.
 */
#include "features/inventory/model/stock_movement.h"

#include "features/inventory/model/stored_names.h"

#include "utils/json_fields.h"

#include <QTimeZone>

#include <array>

namespace brelvo {

namespace {

// A mistyped value reads as missing, so a "ref" or "lot" that is not an object leaves the movement
// without one.
constexpr FieldRules kTolerantMovement{.mistyped = Mistyped::readsAsAbsent};

struct TypeRow {
    StockMovementType value;
    const char* name;
};
// Rows must follow the order of StockMovementType's enumerators, as dbName picks a row by
// position. The names are stored, so a changed one would no longer match movements already
// written.
constexpr std::array kTypes{
    TypeRow{StockMovementType::received, "received"},        TypeRow{StockMovementType::sold, "sold"},
    TypeRow{StockMovementType::returned, "returned"},        TypeRow{StockMovementType::wasted, "wasted"},
    TypeRow{StockMovementType::adjusted, "adjusted"},        TypeRow{StockMovementType::counted, "counted"},
    TypeRow{StockMovementType::transferOut, "transfer_out"}, TypeRow{StockMovementType::transferIn, "transfer_in"},
    TypeRow{StockMovementType::produced, "produced"},        TypeRow{StockMovementType::consumed, "consumed"},
};

// `name` is the stored text and `label` the one shown, so a label can be reworded without touching
// records.
struct ReasonRow {
    MovementReason value;
    const char* name;
    const char* label;
};
// Indexed by the enum's value in both dbName and label; a row out of place would give a reason
// another's name and label.
constexpr std::array kReasons{
    ReasonRow{MovementReason::expired, "expired", "Expired"},
    ReasonRow{MovementReason::dropped, "dropped", "Dropped/Spilled"},
    ReasonRow{MovementReason::mistake, "mistake", "Mistake/Wrong Order"},
    ReasonRow{MovementReason::quality, "quality", "Quality Issue"},
    ReasonRow{MovementReason::customerReturn, "customer_return", "Customer return"},
    ReasonRow{MovementReason::shrink, "shrink", "Shrinkage"},
    ReasonRow{MovementReason::staffMeal, "staff_meal", "Staff Meal"},
    ReasonRow{MovementReason::comp, "comp", "Given away free"},
    ReasonRow{MovementReason::opening, "opening", "Opening stock"},
    ReasonRow{MovementReason::correction, "correction", "Correction"},
    ReasonRow{MovementReason::found, "found", "Found"},
    ReasonRow{MovementReason::madeHere, "made_here", "Made here"},
    ReasonRow{MovementReason::other, "other", "Other"},
};

}  // namespace

QString dbName(StockMovementType type)
{
    return QString::fromLatin1(kTypes[static_cast<std::size_t>(type)].name);
}

std::optional<StockMovementType> StockMovementTypes::fromDbName(const std::optional<QString>& text)
{
    // Gives none for text that matches no row; StockMovement::fromJson then falls back to
    // adjusted.
    return storedNames::find(kTypes, text);
}

QString dbName(MovementReason reason)
{
    return QString::fromLatin1(kReasons[static_cast<std::size_t>(reason)].name);
}

QString label(MovementReason reason)
{
    return QString::fromLatin1(kReasons[static_cast<std::size_t>(reason)].label);
}

std::optional<MovementReason> MovementReasons::fromDbName(const std::optional<QString>& text)
{
    return storedNames::find(kReasons, text);
}

QJsonObject StockMovementRef::toJson() const
{
    QJsonObject json{{"kind", kind}, {"id", id}};
    insertSet(json, "line", line);
    return json;
}

StockMovementRef StockMovementRef::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json, kTolerantMovement);
    // A missing kind or id becomes empty text, while a missing line stays none.
    return {fields.valueOr<QString>("kind", {}), fields.valueOr<QString>("id", {}), fields.optional<QString>("line")};
}

QString movementTs(const QDateTime& at)
{
    // In UTC, so devices in different time zones write the same text for the same moment, and
    // texts can be compared as times.
    return at.toUTC().toString(Qt::ISODateWithMs);
}

QString movementTs14(const QDateTime& at)
{
    QString digits;
    // Keeping only digits drops the dashes, colons, "T", point and "Z". Year, month, day, hour,
    // minute and second make 4 + 5 * 2 = 14 digits, so the cut removes the milliseconds: a time of
    // 10:30:15.250 ends in 103015.
    for (const QChar c : movementTs(at))
        if (c.isDigit())
            digits.append(c);
    return digits.left(14);
}

// `type`, `qtyBase` and `unitCost` are taken as given: no sign or range is checked here. `device`
// is not among the values copied and keeps its default.
StockMovement StockMovement::create(QString movementId, QString siteId, QString itemId, StockMovementType type,
                                    double qtyBase, double unitCost, std::optional<StockMovementRef> ref,
                                    const QDateTime& at, StockMovementDetails details)
{
    StockMovement movement;
    movement.movementId = std::move(movementId);
    movement.siteId = std::move(siteId);
    movement.itemId = std::move(itemId);
    movement.type = type;
    movement.qtyBase = qtyBase;
    movement.unitCost = unitCost;
    movement.ref = std::move(ref);
    movement.reason = std::move(details.reason);
    movement.note = std::move(details.note);
    movement.lot = std::move(details.lot);
    movement.userId = std::move(details.userId);
    // Both texts must come from the same `at`, or the time in the key would disagree with the time
    // in the record.
    movement.ts = movementTs(at);
    movement.ts14 = movementTs14(at);
    return movement;
}

QString StockMovement::sk() const
{
    // The digits have a fixed width and run from year to second, so sorting these keys as text
    // sorts them by time. The id at the end keeps movements of the same second apart.
    return QStringLiteral("STOCKMOVE#") + ts14 + QLatin1Char('#') + movementId;
}

QString StockMovement::moveIdSk() const
{
    // Depends on the id alone, so it can be built without knowing when the movement took place.
    return QStringLiteral("MOVEID#") + movementId;
}

QJsonObject StockMovement::toJson() const
{
    // These eight keys are always written; the ones below appear only when there is something to
    // hold.
    QJsonObject json{{"id", movementId}, {"siteId", siteId},     {"itemId", itemId}, {"type", dbName(type)},
                     {"qty", qtyBase},   {"unitCost", unitCost}, {"ts", ts},         {"ts14", ts14}};
    if (ref)
        json.insert("ref", ref->toJson());
    insertSet(json, "reason", reason);
    insertSet(json, "note", note);
    // A blank lot is left out and so reads back as none, not as a lot with empty fields.
    if (lot && !lot->isEmpty())
        json.insert("lot", lot->toJson());
    insertSet(json, "user", userId);
    insertSet(json, "device", device);
    return json;
}

StockMovement StockMovement::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json, kTolerantMovement);
    StockMovement movement;
    movement.movementId = fields.valueOr<QString>("id", {});
    movement.siteId = fields.valueOr<QString>("siteId", {});
    movement.itemId = fields.valueOr<QString>("itemId", {});
    movement.type =
        StockMovementTypes::fromDbName(fields.optional<QString>("type")).value_or(StockMovementType::adjusted);
    movement.qtyBase = fields.valueOr<double>("qty", 0);
    movement.unitCost = fields.valueOr<double>("unitCost", 0);
    if (const std::optional<QJsonObject> ref = fields.optional<QJsonObject>("ref"))
        movement.ref = StockMovementRef::fromJson(*ref);
    // Kept as plain text and not turned into a MovementReason, so a reason the table does not know
    // survives reading and writing.
    movement.reason = fields.optional<QString>("reason");
    movement.note = fields.optional<QString>("note");
    if (const std::optional<QJsonObject> lot = fields.optional<QJsonObject>("lot"))
        movement.lot = StockLot::fromJson(*lot);
    movement.userId = fields.optional<QString>("user");
    movement.device = fields.optional<QString>("device");
    movement.ts = fields.valueOr<QString>("ts", {});
    // Taken as stored and not derived from "ts", because sk() is built from it.
    movement.ts14 = fields.valueOr<QString>("ts14", {});
    return movement;
}

}  // namespace brelvo
