/*
 * Turns fridge checks into the order and the texts of a visit. quickCheckWalk settles the order,
 * then quickCheckUnitViewOf renders one position of that list with the number, degree and time
 * helpers. Typed input goes the other way, from text to a number or to an error sentence. Nothing
 * here keeps state or reads a clock: the caller passes `now`, and its zone decides how
 * quickCheckWhen names a day.
 */
#include "features/food_safety/services/quick_check_view.h"

#include <QLocale>

#include <cmath>

namespace brelvo {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::optional<double> quickCheckReading(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QList<UnitCheckStatus> quickCheckWalk(const QList<UnitCheckStatus>& statuses, const QDateTime& now)
{
    QList<UnitCheckStatus> walk;
    for (const UnitCheckStatus& status : statuses)
        if (!status.checkedToday(now))
            walk.append(status);
    for (const UnitCheckStatus& status : statuses)
        if (status.checkedToday(now))
            walk.append(status);
    return walk;
}

QString quickCheckNumber(double value)
{
    // Whole values go through qint64, which also writes -0.0 as "0"; the bound keeps the cast
    // inside the integer's range.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString quickCheckDegrees(double value)
{
    return quickCheckNumber(value) + QStringLiteral("°C");
}

QString quickCheckWhen(const QDateTime& at, const QDateTime& now)
{
    // Dates are compared in the zone of `now`: 22:00 UTC on the 3rd is 08:00 on the 4th at UTC+10,
    // so it reads "today" there when `now` is on the 4th.
    const QDateTime local = at.toTimeZone(now.timeZone());
    const QString clock = twoDigits(local.time().hour()) + QLatin1Char(':') + twoDigits(local.time().minute());
    if (local.date() == now.date())
        return QStringLiteral("today at ") + clock;
    if (local.date() == now.date().addDays(-1))
        return QStringLiteral("yesterday at ") + clock;
    return QString::number(local.date().day()) + QLatin1Char('/') + QString::number(local.date().month())
           + QStringLiteral(" at ") + clock;
}

std::optional<QString> quickCheckTemperatureError(const QString& text)
{
    // Blank text has to be caught first, since it fails to parse too and would otherwise get "Not
    // a number".
    if (text.trimmed().isEmpty())
        return QStringLiteral("Type the temperature");
    if (!quickCheckReading(text))
        return QStringLiteral("Not a number");
    return std::nullopt;
}

QString fridgesSavedMessage(int saved)
{
    return QString::number(saved) + QStringLiteral(" fridge") + (saved == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" saved to Records.");
}

QuickCheckUnitView quickCheckUnitViewOf(const QList<UnitCheckStatus>& walk, int position, const QDateTime& now)
{
    // `position` counts from 0 and must lie inside `walk`; only the displayed text counts from 1.
    const UnitCheckStatus& status = walk.at(position);
    const FoodSafetyUnit& unit = status.unit;
    QuickCheckUnitView view;
    view.position = QString::number(position + 1) + QStringLiteral(" of ") + QString::number(walk.size());
    view.name = unit.name;
    view.location = unit.location.value_or(QString());
    view.range = QStringLiteral("Safe range ") + quickCheckDegrees(unit.minTemp) + QStringLiteral(" to ")
                 + quickCheckDegrees(unit.maxTemp);
    if (status.latest)
        view.lastChecked = QStringLiteral("Last checked ") + quickCheckWhen(status.latest->at, now) + QStringLiteral(": ")
                           + quickCheckDegrees(status.latest->temperature);
    return view;
}

}  // namespace brelvo
