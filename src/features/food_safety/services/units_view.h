#pragma once

// What the units page shows of the site's active units: which body, its message, and the units
// by name.

#include "base/di/async_value.h"
#include "features/food_safety/model/food_safety_unit.h"

#include <QList>
#include <QString>

namespace brelvo {

// By name in character-code order, so "Alpha" comes before "beta" and "Beta" before "alpha".
QList<FoodSafetyUnit> unitsByName(QList<FoodSafetyUnit> units);

enum class UnitsBody { loading, error, empty, list };
// "loading", "error", "empty" or "list".
QString unitsBodyName(UnitsBody body);

struct UnitsView {
    UnitsBody body = UnitsBody::loading;
    QString message{};   // error and empty
    QList<FoodSafetyUnit> units{};   // by name; kept through a failed read again
};

// A read again after a save keeps the list until the new one comes.
UnitsView unitsViewOf(const AsyncValue<QList<FoodSafetyUnit>>& units);

}  // namespace brelvo
