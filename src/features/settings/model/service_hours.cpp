/*
 * Reads, checks, edits and writes the weekly ordering hours, and words them for people. Reading is
 * lenient: a malformed element is dropped or turned into an empty value instead of throwing. The
 * problem() methods are the strict side, going from hours to schedules to windows and returning
 * the first fault as a sentence, so they should run before edited hours are stored. The editing
 * methods return changed copies and leave the object they are called on alone.
 */
#include "features/settings/model/service_hours.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// The row limit is repeated as "14" in the text that ServiceSchedule::problem returns, so the two
// must change together.
constexpr int kMaxWindows = 14;
constexpr int kMaxNameLength = 40;
// Shorter than the 32 characters an id may have, so that mintId can add a suffix: 24 plus a hyphen
// leaves room for seven digits.
constexpr int kMintedIdLength = 24;

// Starts at index 0 with Monday, while stored days start at 1, hence the "- 1" wherever it is
// indexed.
const QStringList& shortDayNames()
{
    static const QStringList names{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
                                   QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
    return names;
}

// The cloud table hands numbers back as floating point: 2.0 is Tuesday.
int wholeNumberOr0(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The size limit is tested before the cast, since converting a double that int cannot hold
        // is undefined. 2.0 gives 2 and 2.5 gives 0, which validWeekdays then drops as out of
        // range.
        return std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 1e9 ? int(number) : 0;
    }
    if (value.isString()) {
        bool ok = false;
        // Text must be a plain integer: "2" is Tuesday, but "2.0" fails to parse and becomes 0.
        const int number = value.toString().toInt(&ok);
        return ok ? number : 0;
    }
    return 0;
}

QList<int> distinctAscending(QList<int> days)
{
    // std::unique only removes neighbours that are equal, so the sort has to come first: 3, 1, 3
    // becomes 1, 3, 3 and then 1, 3.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

QList<int> validWeekdays(QList<int> days)
{
    days.removeIf([](int day) { return day < 1 || day > 7; });
    return distinctAscending(std::move(days));
}

QJsonArray mapsOf(const auto& values)
{
    QJsonArray maps;
    for (const auto& value : values)
        maps.append(value.toMap());
    return maps;
}

template <typename T>
QList<T> readMaps(const QJsonValue& value)
{
    QList<T> read;
    // toArray gives an empty array for anything that is not one, so a missing key reads as no
    // elements. Elements that are not objects are skipped, and the result can be shorter than the
    // input.
    for (const QJsonValue& element : value.toArray())
        if (element.isObject())
            read.append(T::fromMap(element.toObject()));
    return read;
}

QString listText(const auto& values)
{
    QStringList texts;
    for (const auto& value : values)
        texts.append(value.toString());
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

const QRegularExpression& kWallClockRe()
{
    static const QRegularExpression pattern(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return pattern;
}

const QRegularExpression& kServiceScheduleIdRe()
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9_-]{0,31}$"));
    return pattern;
}

// "09:30" gives 9 * 60 + 30 = 570. Valid results run from 0 to 1439, so -1 cannot be mistaken for
// a time.
int wallClockMinutes(const QString& text)
{
    if (!kWallClockRe().match(text).hasMatch())
        return -1;
    return text.left(2).toInt() * 60 + text.mid(3, 2).toInt();
}

bool runsPastMidnight(const QString& start, const QString& end)
{
    // 18:00 to 02:00 compares 120 with 1080 and is true; equal times are true as well. Check both
    // texts first, because an unreadable end gives -1 and would count as past midnight.
    return wallClockMinutes(end) <= wallClockMinutes(start);
}

QString describeDays(const QList<int>& days)
{
    const QList<int> kept = validWeekdays(days);
    if (kept.isEmpty())
        return QStringLiteral("No days");
    if (kept.size() == 7)
        return QStringLiteral("Every day");
    QStringList parts;
    // Each pass takes one run of consecutive days. Runs do not join Sunday to Monday, so 1, 6, 7
    // reads "Mon, Sat, Sun".
    for (qsizetype first = 0; first < kept.size();) {
        qsizetype last = first;
        while (last + 1 < kept.size() && kept[last + 1] == kept[last] + 1)
            ++last;
        // Only three days or more become a range: 1, 2, 3, 6, 7 gives "Mon-Wed, Sat, Sun".
        if (last - first >= 2) {
            parts.append(shortDayNames()[kept[first] - 1] + QLatin1Char('-') + shortDayNames()[kept[last] - 1]);
        } else {
            for (qsizetype i = first; i <= last; ++i)
                parts.append(shortDayNames()[kept[i] - 1]);
        }
        first = last + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QList<int> readWeekdays(const QJsonValue& value)
{
    QList<int> days;
    for (const QJsonValue& element : value.toArray())
        days.append(wholeNumberOr0(element));
    return validWeekdays(days);
}

// Out-of-range days are written as they stand, unlike in readWeekdays; weekdaysProblem is the
// check that refuses them.
QJsonArray weekdaysJson(QList<int> days)
{
    QJsonArray array;
    for (int day : distinctAscending(std::move(days)))
        array.append(day);
    return array;
}

std::optional<QString> weekdaysProblem(const QList<int>& days)
{
    if (days.isEmpty())
        return QStringLiteral("Choose at least one day");
    if (std::any_of(days.begin(), days.end(), [](int day) { return day < 1 || day > 7; }))
        return QStringLiteral("Days are out of range");
    return std::nullopt;
}

ServiceWindow ServiceWindow::fromMap(const QJsonObject& map)
{
    // A missing or non-text time becomes an empty string, which problem() reports as a time still
    // to be entered.
    return {readWeekdays(map.value("days")), map.value("open").toString(), map.value("last").toString()};
}

QJsonObject ServiceWindow::toMap() const
{
    return {{"days", weekdaysJson(days)}, {"open", open}, {"last", last}};
}

std::optional<QString> ServiceWindow::problem() const
{
    if (auto dayProblem = weekdaysProblem(days))
        return dayProblem;
    if (wallClockMinutes(open) < 0)
        return QStringLiteral("Enter an opening time");
    if (wallClockMinutes(last) < 0)
        return QStringLiteral("Enter a last-orders time");
    // Comparing the texts is enough, because both have passed the two-digit pattern by now and
    // equal times are spelled alike. Without this check runsPastMidnight would take the row as
    // running into the next day.
    if (open == last)
        return QStringLiteral("Last orders cannot equal opening time");
    return std::nullopt;
}

QString ServiceWindow::toString() const
{
    return QStringLiteral("ServiceWindow(%1 %2-%3)").arg(describeDays(days), open, last);
}

ServiceSchedule ServiceSchedule::fromMap(const QJsonObject& map)
{
    // Only a JSON true pauses a schedule; the text "true" or the number 1 does not.
    return {map.value("id").toString(), map.value("name").toString(), map.value("paused") == QJsonValue(true),
            readMaps<ServiceWindow>(map.value("windows"))};
}

QJsonObject ServiceSchedule::toMap() const
{
    // The name is trimmed on the way out, so a schedule with spaces around its name does not equal
    // the copy read back.
    QJsonObject map{{"id", id}, {"name", name.trimmed()}, {"windows", mapsOf(windows)}};
    if (paused)
        map.insert("paused", true);
    return map;
}

std::optional<QString> ServiceSchedule::problem() const
{
    if (!kServiceScheduleIdRe().match(id).hasMatch())
        return QStringLiteral("Invalid schedule id");
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Give this schedule a name");
    // Measured after trimming, as the name will be stored: 40 passes, 41 is refused.
    if (trimmed.size() > kMaxNameLength)
        return QStringLiteral("That name is too long");
    if (windows.isEmpty())
        return QStringLiteral("Add at least one set of hours");
    if (windows.size() > kMaxWindows)
        return QStringLiteral("Too many rows — at most 14");
    for (const ServiceWindow& window : windows)
        if (auto windowProblem = window.problem())
            return windowProblem;
    return std::nullopt;
}

ServiceSchedule ServiceSchedule::copyWith(bool newPaused) const
{
    ServiceSchedule copy = *this;
    copy.paused = newPaused;
    return copy;
}

QString ServiceSchedule::toString() const
{
    return QStringLiteral("ServiceSchedule(id: %1, name: %2, paused: %3, windows: %4)")
        .arg(id, name, paused ? QStringLiteral("true") : QStringLiteral("false"), listText(windows));
}

ServiceHours ServiceHours::fromMap(const QJsonObject& map)
{
    ServiceHours hours;
    // Without a text value the default zone of the struct stays in place.
    if (map.value("tz").isString())
        hours.tz = map.value("tz").toString();
    hours.schedules = readMaps<ServiceSchedule>(map.value("schedules"));
    return hours;
}

QJsonObject ServiceHours::toMap() const
{
    return {{"tz", tz}, {"schedules", mapsOf(schedules)}};
}

std::optional<QString> ServiceHours::problem() const
{
    if (schedules.size() > maxSchedules)
        return QStringLiteral("At most 10 schedules");
    QStringList seen;
    for (const ServiceSchedule& schedule : schedules) {
        // The sentence is prefixed with the schedule's name, or with its id when the name is
        // blank, so the user can tell which one to mend.
        if (auto scheduleProblem = schedule.problem())
            return (schedule.name.trimmed().isEmpty() ? schedule.id : schedule.name) + QStringLiteral(": ") + *scheduleProblem;
        if (seen.contains(schedule.id))
            return QStringLiteral("Duplicate schedule id ") + schedule.id;
        seen.append(schedule.id);
    }
    return std::nullopt;
}

ServiceHours ServiceHours::withSchedule(const ServiceSchedule& schedule) const
{
    ServiceHours changed = *this;
    // Replacing in place keeps the schedule's position in the list. No limit is checked here, so
    // an append can go past maxSchedules until problem() is asked.
    const auto same = std::find_if(changed.schedules.begin(), changed.schedules.end(),
                                   [&](const ServiceSchedule& held) { return held.id == schedule.id; });
    if (same != changed.schedules.end())
        *same = schedule;
    else
        changed.schedules.append(schedule);
    return changed;
}

ServiceHours ServiceHours::without(const QString& id) const
{
    ServiceHours changed = *this;
    changed.schedules.removeIf([&](const ServiceSchedule& held) { return held.id == id; });
    return changed;
}

QString ServiceHours::mintId(const QString& name, const QStringList& ids)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    // A whole run of other characters becomes one hyphen: "Friday & Late" turns into
    // "friday-late".
    QString base = name.toLower().replace(others, QStringLiteral("-"));
    while (base.startsWith(QLatin1Char('-')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('-')))
        base.chop(1);
    base = base.left(kMintedIdLength);
    // A name without a Latin letter or digit leaves nothing over, so the id falls back to "hours".
    if (base.isEmpty() || !kServiceScheduleIdRe().match(base).hasMatch())
        base = QStringLiteral("hours");
    QString id = base;
    // The first clash gets 2: if "friday-late" is taken, "friday-late-2" is tried, then 3, until
    // one is free.
    for (int suffix = 2; ids.contains(id); ++suffix)
        id = base + QLatin1Char('-') + QString::number(suffix);
    return id;
}

QString ServiceHours::toString() const
{
    return QStringLiteral("ServiceHours(tz: %1, schedules: %2)").arg(tz, listText(schedules));
}

}  // namespace brelvo
