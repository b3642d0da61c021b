/*
 * Reads a piece of monitored equipment from JSON, writes it back and makes changed copies of it.
 * Reading takes one key after another and throws at the first it cannot use, so a caller gets a
 * whole unit or none. The type travels as text: storedName supplies it for writing, and
 * unitTypeNamed searches those same texts when reading. The functions keep no state, and a copy
 * leaves the unit it came from untouched.
 */
#include "features/food_safety/model/food_safety_unit.h"

#include "core/sync/sync_event.h"
#include "features/food_safety/model/fs_json.h"

namespace brelvo {

QString storedName(UnitType type)
{
    switch (type) {
    case UnitType::fridge: return QStringLiteral("fridge");
    case UnitType::freezer: return QStringLiteral("freezer");
    case UnitType::hotHold: return QStringLiteral("hotHold");
    case UnitType::display: return QStringLiteral("display");
    case UnitType::other: return QStringLiteral("other");
    }
    // Reached only by a value outside the enum. Without a default label, a compiler can warn about
    // a new type that has no case.
    return {};
}

QString displayName(UnitType type)
{
    switch (type) {
    case UnitType::fridge: return QStringLiteral("Fridge");
    case UnitType::freezer: return QStringLiteral("Freezer");
    case UnitType::hotHold: return QStringLiteral("Hot Hold");
    case UnitType::display: return QStringLiteral("Display");
    case UnitType::other: return QStringLiteral("Other");
    }
    return {};
}

std::optional<UnitType> unitTypeNamed(const QString& name)
{
    // This list is kept by hand. A new type missing from it would still be written, but fromJson
    // would then refuse the stored unit.
    for (const UnitType type : {UnitType::fridge, UnitType::freezer, UnitType::hotHold, UnitType::display, UnitType::other})
        if (storedName(type) == name)
            return type;
    return std::nullopt;
}

FoodSafetyUnit FoodSafetyUnit::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    FoodSafetyUnit unit;
    unit.id = fields.required<QString>("id");
    unit.siteId = fields.required<QString>("siteId");
    unit.name = fields.required<QString>("name");
    const QString type = fields.required<QString>("type");
    const std::optional<UnitType> known = unitTypeNamed(type);
    // An unknown type is refused, because keeping the struct's default would pass the unit off as
    // a fridge.
    if (!known)
        fsjson::fail(QStringLiteral("type"), QStringLiteral("a unit type, not ") + type);
    unit.type = *known;
    unit.minTemp = fields.required<double>("minTemp");
    unit.maxTemp = fields.required<double>("maxTemp");
    unit.location = fields.optional<QString>("location");
    unit.sensorId = fields.optional<QString>("sensorId");
    unit.isActive = fields.required<bool>("isActive");
    unit.createdAt = fsjson::requiredTime(fields, QStringLiteral("createdAt"), zone);
    unit.updatedAt = fsjson::requiredTime(fields, QStringLiteral("updatedAt"), zone);
    return unit;
}

OrderedJsonObject FoodSafetyUnit::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("id", id)
        .insert("siteId", siteId)
        .insert("name", name)
        .insert("type", storedName(type))
        .insert("minTemp", minTemp)
        .insert("maxTemp", maxTemp)
        .insert("location", location ? QJsonValue(*location) : QJsonValue())
        .insert("sensorId", sensorId ? QJsonValue(*sensorId) : QJsonValue())
        .insert("isActive", isActive)
        .insert("createdAt", syncTimeText(createdAt))
        .insert("updatedAt", syncTimeText(updatedAt));
    return json;
}

FoodSafetyUnit FoodSafetyUnit::copyWith(const QDateTime& newUpdatedAt, const UnitChanges& changes) const
{
    FoodSafetyUnit copy = *this;
    // Set outside the changes, so even a copy with no other change carries the new time.
    copy.updatedAt = newUpdatedAt;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.type)
        copy.type = *changes.type;
    // Each limit changes by itself: a unit of 1 to 5 given only maxTemp 8 becomes 1 to 8.
    if (changes.minTemp)
        copy.minTemp = *changes.minTemp;
    if (changes.maxTemp)
        copy.maxTemp = *changes.maxTemp;
    if (changes.location)
        copy.location = changes.location;
    if (changes.sensorId)
        copy.sensorId = changes.sensorId;
    // Must come after the sensorId step so that clearing wins: a new sensorId "s1" together with
    // the flag still leaves no sensor.
    if (changes.clearSensorId)
        copy.sensorId.reset();
    return copy;
}

}  // namespace brelvo
