/*
 * Converts roster shifts to and from their stored JSON form, checks them and works out how long
 * they last. Reading is lenient: fromMap() accepts what it finds, and problem() is the separate
 * step that tells whether the result is a valid shift. Times stay as text and are parsed on each
 * use, with span() as the common base of instants(), lengthMinutes() and problem(). The free
 * functions at the end do the week arithmetic, counted from Monday.
 */
#include "features/roster/model/shift.h"

#include "features/food_safety/model/day_key.h"
#include "features/settings/model/service_hours.h"
#include "utils/date_extensions.h"
#include "utils/id_gen.h"
#include "utils/json_text.h"
#include "utils/ordered_json.h"

#include <cmath>

namespace brelvo {

QString dbName(ShiftStatus status)
{
    return status == ShiftStatus::published ? QStringLiteral("published") : QStringLiteral("draft");
}

QString dbName(ShiftSource source)
{
    return source == ShiftSource::ai ? QStringLiteral("ai") : QStringLiteral("manual");
}

QString valueName(ShiftStatus status)
{
    return dbName(status);
}

ShiftStatus shiftStatusFromDbName(const QString& name)
{
    return name == QLatin1String("published") ? ShiftStatus::published : ShiftStatus::draft;
}

ShiftSource shiftSourceFromDbName(const QString& name)
{
    return name == QLatin1String("ai") ? ShiftSource::ai : ShiftSource::manual;
}

namespace {

QString shiftText(const QJsonValue& value)
{
    return jsonTextForm(value).value_or(QString());
}

// Absent and empty text both come back as none, so a stored empty staffId reads as an open shift.
std::optional<QString> shiftOptionalText(const QJsonObject& map, const QString& key)
{
    const QString text = shiftText(map.value(key));
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// The table hands numbers back as reals: 30.0 is a 30-minute break.
std::optional<int> shiftBreak(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The cast needs a whole number below a billion in size, which fits an int; 30.5 or
        // infinity gives no break instead of a rounded one.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e9)
            return static_cast<int>(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        // toInt() takes the whole text or fails: "45" gives 45, while "45 min" and "45.0" give
        // none.
        const int minutes = value.toString().toInt(&ok);
        return ok ? std::optional(minutes) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Shift Shift::create(ShiftFields fields)
{
    Shift shift;
    shift.id = fields.id ? *fields.id : idGen8();
    shift.date = std::move(fields.date);
    shift.from = std::move(fields.from);
    shift.to = std::move(fields.to);
    shift.staffId = std::move(fields.staffId);
    shift.role = std::move(fields.role);
    shift.breakMinutes = fields.breakMinutes;
    shift.note = std::move(fields.note);
    shift.status = fields.status;
    shift.source = fields.source;
    shift.timestamp = std::move(fields.timestamp);
    shift.by = std::move(fields.by);
    return shift;
}

Shift Shift::fromMap(const QJsonObject& map)
{
    Shift shift;
    shift.id = shiftText(map.value("id"));
    shift.date = shiftText(map.value("date"));
    shift.from = shiftText(map.value("from"));
    shift.to = shiftText(map.value("to"));
    shift.staffId = shiftOptionalText(map, QStringLiteral("staffId"));
    shift.role = shiftOptionalText(map, QStringLiteral("role"));
    shift.breakMinutes = shiftBreak(map.value("brk"));
    shift.note = shiftOptionalText(map, QStringLiteral("note"));
    shift.status = shiftStatusFromDbName(shiftText(map.value("status")));
    shift.source = shiftSourceFromDbName(shiftText(map.value("src")));
    shift.timestamp = shiftOptionalText(map, QStringLiteral("ts"));
    shift.by = shiftOptionalText(map, QStringLiteral("by"));
    return shift;
}

// Unset fields leave their key out instead of writing null. An empty role or note is left out too,
// while staffId, ts and by are written whenever they are set, even as empty text.
QJsonObject Shift::toMap() const
{
    QJsonObject map{{"id", id}, {"date", date}, {"from", from}, {"to", to}};
    if (staffId)
        map.insert("staffId", *staffId);
    if (role && !role->isEmpty())
        map.insert("role", *role);
    if (breakMinutes)
        map.insert("brk", *breakMinutes);
    if (note && !note->isEmpty())
        map.insert("note", *note);
    map.insert("status", dbName(status));
    map.insert("src", dbName(source));
    if (timestamp)
        map.insert("ts", *timestamp);
    if (by)
        map.insert("by", *by);
    return map;
}

QString Shift::toJson() const
{
    // In the map's key order, which QJsonObject would sort.
    const QJsonObject map = toMap();
    OrderedJsonObject ordered;
    // This list also decides what is written: a key added to toMap() has to be added here as well,
    // or toJson() drops it.
    for (const char* key : {"id", "date", "from", "to", "staffId", "role", "brk", "note", "status", "src", "ts", "by"}) {
        const QString name = QString::fromLatin1(key);
        if (map.contains(name))
            ordered.insert(name, map.value(name));
    }
    return QString::fromUtf8(ordered.toJson());
}

Shift Shift::copyWith(std::optional<QString> newDate, std::optional<QString> newStaffId,
                      std::optional<ShiftStatus> newStatus, std::optional<QString> newTimestamp,
                      std::optional<QString> newBy) const
{
    Shift copy = *this;
    if (newDate)
        copy.date = std::move(*newDate);
    if (newStaffId)
        copy.staffId = std::move(newStaffId);
    if (newStatus)
        copy.status = *newStatus;
    if (newTimestamp)
        copy.timestamp = std::move(newTimestamp);
    if (newBy)
        copy.by = std::move(newBy);
    return copy;
}

Shift Shift::repeatedOn(const QString& day) const
{
    return create(ShiftFields{.date = day,
                              .from = from,
                              .to = to,
                              .staffId = staffId,
                              .role = role,
                              .breakMinutes = breakMinutes,
                              .note = note,
                              .status = status,
                              .source = source});
}

MinuteSpan Shift::span() const
{
    const int start = wallClockMinutes(from);
    const int end = wallClockMinutes(to);
    // An end at or before the start moves on by a day of 1440 minutes: 22:00 to 06:00 gives 1320
    // to 1800, a length of 480. Unreadable times are not caught here, so callers that need real
    // times test for them separately.
    return MinuteSpan{start, end > start ? end : end + 1440};
}

std::optional<std::pair<QDateTime, QDateTime>> Shift::instants(const QTimeZone& zone) const
{
    const std::optional<QDate> day = rosterDay(date);
    const MinuteSpan wall = span();
    // The end is parsed again because span() may already have added 1440 to it, which would hide a
    // negative value.
    if (!day || wall.start < 0 || wallClockMinutes(to) < 0)
        return std::nullopt;
    const auto at = [&](int minutes) {
        // Whole days move the date and the rest becomes the clock time: 1800 is the next day at
        // 06:00. Adding the minutes to the start moment instead would shift the end off its
        // written time when the clocks change overnight.
        return atWallClock(day->addDays(minutes / 1440), QTime(0, 0).addSecs((minutes % 1440) * 60), zone);
    };
    return std::pair{at(wall.start), at(wall.end)};
}

int Shift::lengthMinutes(const QTimeZone& zone) const
{
    if (const auto moments = instants(zone))
        return static_cast<int>(moments->first.secsTo(moments->second) / 60);
    const MinuteSpan wall = span();
    return wall.end - wall.start;
}

int Shift::paidMinutes(const QTimeZone& zone) const
{
    // An unset break counts as 0: 480 minutes with a break of 30 gives 450. The floor matters for
    // shifts that have not passed problem(), whose break may exceed their length.
    return std::max(0, lengthMinutes(zone) - breakMinutes.value_or(0));
}

bool Shift::wrapsMidnight() const
{
    return wallClockMinutes(from) >= wallClockMinutes(to);
}

// Only the first problem is reported, so the order shows in the result. The time checks also have
// to precede span(), which would otherwise calculate with the negative minutes of an unreadable
// time.
std::optional<QString> Shift::problem() const
{
    if (!rosterDay(date))
        return QStringLiteral("Pick a date");
    if (wallClockMinutes(from) < 0)
        return QStringLiteral("Enter a start time");
    if (wallClockMinutes(to) < 0)
        return QStringLiteral("Enter an end time");
    if (from == to)
        return QStringLiteral("Start and end cannot be the same");
    if (breakMinutes && *breakMinutes < 0)
        return QStringLiteral("A break cannot be negative");
    const MinuteSpan whole = span();
    // A break as long as the shift is refused as well: for 09:00 to 13:00, 240 is a problem and
    // 239 is not. The wall-clock span is used, so the verdict does not depend on a time zone.
    if (breakMinutes.value_or(0) >= whole.end - whole.start)
        return QStringLiteral("The break is longer than the shift");
    return std::nullopt;
}

QString Shift::toString() const
{
    QString text = QStringLiteral("Shift(") + date + QLatin1Char(' ') + from + QLatin1Char('-') + to + QLatin1Char(' ') +
                   staffId.value_or(QStringLiteral("open"));
    if (role && !role->isEmpty())
        text += QLatin1Char(' ') + *role;
    return text + QLatin1Char(' ') + valueName(status) + QLatin1Char(')');
}

QDate startOfRosterWeek(const QDate& date)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Monday stays put, a Thursday goes
    // back 3 days and a Sunday 6.
    return date.addDays(1 - date.dayOfWeek());
}

QList<QDate> rosterWeekDays(const QDate& date)
{
    const QDate monday = startOfRosterWeek(date);
    QList<QDate> days;
    for (int i = 0; i < 7; ++i)
        days.append(monday.addDays(i));
    return days;
}

QDate shiftRosterWeek(const QDate& date, int weeks)
{
    return startOfRosterWeek(date).addDays(7 * weeks);
}

QString describeRosterWeek(const QDate& date)
{
    const QList<QDate> days = rosterWeekDays(date);
    const QString pattern = QStringLiteral("EEE d MMM");
    return formatDate(days.front().startOfDay(), pattern) + QStringLiteral(" - ") +
           formatDate(days.back().startOfDay(), pattern);
}

std::optional<QDate> rosterDay(const QString& text)
{
    if (text.size() != 10)
        return std::nullopt;
    // The right length is not enough: "2025-02-30" has ten characters but is no calendar day, so
    // it gives none.
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? std::optional(day) : std::nullopt;
}

}  // namespace brelvo
