/*
 * Turns a manual temperature reading into a row of the by-hand form and reads such rows back as
 * checks. A row keeps just a clock text such as "9:05am", so reading it back joins that text to
 * the local date its record covers. The verdict is worked out once, when the row is built, and
 * read back as stored. `clock` and `momentOf` must therefore agree on the text format.
 */
#include "features/food_safety/model/temperature_check.h"

#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/model/fs_json.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// The time on the base's local date that a row's clock text names; the base itself otherwise.
QDateTime momentOf(const QDateTime& base, const QString& time, const QTimeZone& zone)
{
    // Matches what `clock` writes: lower case and no space. "9:05 AM" or a 24-hour "14:30" does
    // not match, and the row then takes the base time.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(am|pm)$"));
    const QDateTime local = base.toTimeZone(zone);
    const QRegularExpressionMatch match = pattern.match(time);
    if (!match.hasMatch())
        return local;
    // The remainder turns 12 into 0 before the half day is added: 12am gives 0, 12pm gives 12 and
    // 9pm gives 21.
    const int hour = match.captured(1).toInt() % 12 + (match.captured(3) == QLatin1String("pm") ? 12 : 0);
    const int minute = match.captured(2).toInt();
    // Minutes past 59 carry into the next hour, on the wall clock of that day.
    const int minutes = hour * 60 + minute;
    // "11:75pm" is 23 * 60 + 75 = 1455 minutes, which gives 00:15 on the next day.
    return QDateTime(local.date().addDays(minutes / 1440), QTime(minutes % 1440 / 60, minutes % 60), zone);
}

// Whole limits lose their decimals and others are rounded to one: 5 gives "5", -18.5 gives
// "-18.5".
QString rangeNumber(double value)
{
    return value == std::floor(value) ? QString::number(static_cast<qint64>(value)) : QString::number(value, 'f', 1);
}

}  // namespace

QList<TemperatureCheck> TemperatureCheck::fromEntries(const QList<FormEntry>& entries, const QTimeZone& zone)
{
    QList<TemperatureCheck> checks;
    for (const FormEntry& entry : entries) {
        if (entry.formId != ManualTemperatureForm::id || !entry.isComplete)
            continue;
        const QJsonValue units = entry.fieldValues.value("units");
        if (!units.isArray())
            continue;
        for (const QJsonValue& item : units.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject row = item.toObject();
            // This test comes before the note checks, so a row without a numeric temperature is
            // skipped even when its notes are malformed.
            if (!row.value("temperature").isDouble())
                continue;
            const JsonFields fields(row);
            // The results are dropped; the calls are here for the exception they throw.
            fields.optional<QString>("action");   // a row with a non-text note fails the read
            fields.optional<QString>("notes");
            TemperatureCheck check;
            check.unitName = row.value("unit").isString() ? row.value("unit").toString() : QString();
            check.temperature = row.value("temperature").toDouble();
            check.at = momentOf(entry.coveredAt(), row.value("time").toString(), zone);
            // Only a stored false marks the check; a missing or non-boolean value leaves it in
            // range. The unit's present limits are not consulted.
            check.outOfRange = row.value("in_range") == QJsonValue(false);
            checks.append(check);
        }
    }
    std::stable_sort(checks.begin(), checks.end(),
                     [](const TemperatureCheck& a, const TemperatureCheck& b) { return a.at > b.at; });
    return checks;
}

// The range text and verdict are fixed here, so changing the unit's limits later does not alter
// rows already built. `at` is written in the zone it carries, and its date is not kept.
QJsonObject TemperatureCheck::row(const std::optional<QString>& action, const QDateTime& at,
                                  const std::optional<QString>& notes, const FoodSafetyUnit& unit, double temperature)
{
    QJsonObject row{{"unit", unit.name},
                    {"time", clock(at)},
                    {"temperature", temperature},
                    {"range", rangeNumber(unit.minTemp) + QStringLiteral(" to ") + rangeNumber(unit.maxTemp)
                                  + QString::fromUtf8(" °C")},
                    {"in_range", inRange(unit, temperature)}};
    if (action && !action->isEmpty())
        row.insert("action", *action);
    if (notes && !notes->isEmpty())
        row.insert("notes", *notes);
    return row;
}

QString TemperatureCheck::clock(const QDateTime& localTime)
{
    const int hour = localTime.time().hour();
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2%3")
        .arg(twelve)
        .arg(localTime.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

bool TemperatureCheck::inRange(const FoodSafetyUnit& unit, double temperature)
{
    // NaN compares false both ways, so it is out of range.
    return temperature >= unit.minTemp && temperature <= unit.maxTemp;
}

bool UnitCheckStatus::checkedToday(const QDateTime& now) const
{
    // Both dates are taken in the zone of `now`, so a check held in another zone is still compared
    // by the same calendar. A unit without a check gives false.
    return latest && latest->at.toTimeZone(now.timeZone()).date() == now.date();
}

}  // namespace brelvo
