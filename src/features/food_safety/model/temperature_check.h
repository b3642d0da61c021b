#pragma once

// Manual temperature checks: rows of the by-hand temperature form's "units" field, one per unit,
// and the checks read back out of filed records.

#include "features/food_safety/model/food_safety_unit.h"
#include "features/food_safety/model/form_entry.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

struct TemperatureCheck {
    QString unitName;
    double temperature = 0;   // °C
    QDateTime at;             // local time
    bool outOfRange = false;

    // The checks of filed by-hand temperature records, newest first. Rows of another shape are
    // skipped; a row whose "action" or "notes" is there but no text throws FormatException.
    static QList<TemperatureCheck> fromEntries(const QList<FormEntry>& entries, const QTimeZone& zone);
    // One "units" row; "action" and "notes" only when given and not empty.
    static QJsonObject row(const std::optional<QString>& action, const QDateTime& at, const std::optional<QString>& notes,
                           const FoodSafetyUnit& unit, double temperature);
    // 9:05am, 12:30pm.
    static QString clock(const QDateTime& localTime);
    static bool inRange(const FoodSafetyUnit& unit, double temperature);

    bool operator==(const TemperatureCheck&) const = default;
};

struct UnitCheckStatus {
    FoodSafetyUnit unit;
    std::optional<TemperatureCheck> latest{};

    // The latest check fell on today's local date.
    bool checkedToday(const QDateTime& now) const;
};

}  // namespace brelvo
