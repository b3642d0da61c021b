#pragma once

// Equipment whose temperature must stay in a safe range: a fridge, freezer, hot-hold
// cabinet or display.

#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

enum class UnitType { fridge, freezer, hotHold, display, other };
QString storedName(UnitType type);
QString displayName(UnitType type);
std::optional<UnitType> unitTypeNamed(const QString& name);   // exact names

// What a copy of a unit changes; the update time is always given. `clearSensorId` removes the
// link whatever `sensorId` says.
struct UnitChanges {
    std::optional<QString> name{};
    std::optional<UnitType> type{};
    std::optional<double> minTemp{};
    std::optional<double> maxTemp{};
    std::optional<QString> location{};
    std::optional<QString> sensorId{};
    bool clearSensorId = false;
};

struct FoodSafetyUnit {
    QString id;
    QString siteId;
    QString name;
    UnitType type = UnitType::fridge;
    double minTemp = 0;   // °C
    double maxTemp = 0;
    std::optional<QString> location{};
    std::optional<QString> sensorId{};   // the cloud sensor linked to it
    bool isActive = true;
    QDateTime createdAt{};
    QDateTime updatedAt{};

    // A missing required key, a wrong kind, an unknown type or an unreadable time throws
    // FormatException.
    static FoodSafetyUnit fromJson(const QJsonObject& json, const QTimeZone& zone);
    // All eleven keys; "location" and "sensorId" null when absent.
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    FoodSafetyUnit copyWith(const QDateTime& newUpdatedAt, const UnitChanges& changes = {}) const;

    bool operator==(const FoodSafetyUnit&) const = default;
};

}  // namespace brelvo
