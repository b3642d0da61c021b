#pragma once

// What a visit of the quick checks shows: the order the units are walked in, the page of one unit,
// and how a reading and a temperature are written.

#include "features/food_safety/model/temperature_check.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// A typed temperature (a reading, a unit's bound) as a number; none when it does not read as a
// finite one.
std::optional<double> quickCheckReading(const QString& text);
// The order of a visit: the units not checked today, then those checked today, each group in
// the order given.
QList<UnitCheckStatus> quickCheckWalk(const QList<UnitCheckStatus>& statuses, const QDateTime& now);
// 4.0 as "4", 3.5 as "3.5", 2.25 as "2.25".
QString quickCheckNumber(double value);
// quickCheckNumber and "°C".
QString quickCheckDegrees(double value);
// "today at 07:05", "yesterday at 18:40", else "3/11 at 18:40".
QString quickCheckWhen(const QDateTime& at, const QDateTime& now);
// "Type the temperature" for a blank text, "Not a number" for one that does not read.
std::optional<QString> quickCheckTemperatureError(const QString& text);
// "1 fridge saved to Records.", "3 fridges saved to Records.".
QString fridgesSavedMessage(int saved);

// One unit's page of a visit.
struct QuickCheckUnitView {
    QString position;      // "2 of 5"
    QString name;
    QString location{};    // empty when it has none
    QString range;         // "Safe range 0°C to 4°C"
    QString lastChecked{}; // "Last checked today at 07:05: 3.5°C"; empty when never checked
};
QuickCheckUnitView quickCheckUnitViewOf(const QList<UnitCheckStatus>& walk, int position, const QDateTime& now);

}  // namespace brelvo
