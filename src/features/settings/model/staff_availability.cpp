/*
 * Works out when a member can work on a given date, and converts weekly windows and dated
 * exceptions to and from JSON. Times stay wall-clock texts in the records and become minute spans
 * only in availabilityOn, whose result covers then tests against a wanted span. Reading does not
 * validate: the problem methods report what is wrong with an entry, and availabilityOn ignores
 * windows that have a problem. An exception for the date replaces the weekly windows altogether.
 */
#include "features/settings/model/staff_availability.h"

#include "features/food_safety/model/day_key.h"
#include "features/settings/model/service_hours.h"
#include "utils/json_fields.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kMinutesPerDay = 24 * 60;

// The stored value's own text; missing is empty.
QString textOf(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull() ? QString() : value.toVariant().toString();
}

// An end at or before the start falls on the next day: 22:00 to 02:00 gives 1320 to 1560, and
// equal times give a full 24 hours. Both texts must be valid times, because a negative result
// would pass into the span unnoticed; the callers check this first.
MinuteSpan spanFrom(const QString& from, const QString& to)
{
    const int start = wallClockMinutes(from);
    const int end = wallClockMinutes(to);
    return {start, end <= start ? end + kMinutesPerDay : end};
}

}  // namespace

QString MinuteSpan::toString() const
{
    return QStringLiteral("MinuteSpan(%1-%2)").arg(start).arg(end);
}

// One held span must contain the whole wanted span, edges included. Spans are not joined: 540-720
// and 720-1020 together do not cover 600-800.
bool DayAvailability::covers(const MinuteSpan& span) const
{
    switch (m_kind) {
    case Kind::unconstrained: return true;
    case Kind::off: return false;
    case Kind::spans: break;
    }
    return std::any_of(m_spans.begin(), m_spans.end(),
                       [&](const MinuteSpan& held) { return held.start <= span.start && held.end >= span.end; });
}

QString DayAvailability::toString() const
{
    switch (m_kind) {
    case Kind::unconstrained: return QStringLiteral("DayAvailability(unconstrained)");
    case Kind::off: return QStringLiteral("DayAvailability(off)");
    case Kind::spans: break;
    }
    QStringList texts;
    for (const MinuteSpan& span : m_spans)
        texts.append(span.toString());
    return QStringLiteral("DayAvailability([%1])").arg(texts.join(QStringLiteral(", ")));
}

// Missing times become empty texts, which problem later reports, so an incomplete window still
// loads.
AvailabilityWindow AvailabilityWindow::fromMap(const QJsonObject& map)
{
    return {readWeekdays(map.value("days")), textOf(map.value("from")), textOf(map.value("to"))};
}

QJsonObject AvailabilityWindow::toMap() const
{
    return {{"days", weekdaysJson(days)}, {"from", from}, {"to", to}};
}

AvailabilityWindow AvailabilityWindow::copyWith(std::optional<QList<int>> newDays, std::optional<QString> newFrom,
                                                std::optional<QString> newTo) const
{
    return {newDays.value_or(days), newFrom.value_or(from), newTo.value_or(to)};
}

// Returns the first problem found, or none for a usable window. An end earlier than the start is
// accepted, as such a window runs past midnight.
std::optional<QString> AvailabilityWindow::problem() const
{
    if (auto dayProblem = weekdaysProblem(days))
        return dayProblem;
    if (wallClockMinutes(from) < 0)
        return QStringLiteral("Enter a start time");
    if (wallClockMinutes(to) < 0)
        return QStringLiteral("Enter an end time");
    if (from == to)
        return QStringLiteral("Start and end cannot be the same");
    return std::nullopt;
}

bool AvailabilityWindow::wrapsMidnight() const
{
    return runsPastMidnight(from, to);
}

QString AvailabilityWindow::toString() const
{
    return QStringLiteral("AvailabilityWindow(%1 %2-%3)").arg(describeDays(days), from, to);
}

AvailabilityException AvailabilityException::fromMap(const QJsonObject& map)
{
    const JsonFields fields(map, kTolerantJson);
    return {textOf(map.value("date")), fields.optional<QString>("from"), fields.optional<QString>("to"),
            fields.valueOr<bool>("off", false)};
}

// Absent times and a false "off" are left out, matching what fromMap assumes for missing keys.
QJsonObject AvailabilityException::toMap() const
{
    QJsonObject map{{"date", date}};
    if (from)
        map.insert("from", *from);
    if (to)
        map.insert("to", *to);
    if (off)
        map.insert("off", true);
    return map;
}

AvailabilityException AvailabilityException::copyWith(std::optional<QString> newDate, std::optional<QString> newFrom,
                                                      std::optional<QString> newTo, std::optional<bool> newOff,
                                                      bool clearTimes) const
{
    AvailabilityException copy{newDate.value_or(date), newFrom ? newFrom : from, newTo ? newTo : to, newOff.value_or(off)};
    // Done last, so clearing wins over new times passed in the same call.
    if (clearTimes) {
        copy.from.reset();
        copy.to.reset();
    }
    return copy;
}

std::optional<QString> AvailabilityException::problem() const
{
    if (!day())
        return QStringLiteral("Pick a date");
    // Times do not matter on a day off, and an exception with neither time is complete: it means
    // free all day.
    if (!off && (from || to)) {
        // Fails when just one time is set or either is unreadable. Once it holds, both can be
        // dereferenced below.
        if (!hasWindow())
            return QStringLiteral("Enter both a start and an end time");
        if (*from == *to)
            return QStringLiteral("Start and end cannot be the same");
    }
    return std::nullopt;
}

std::optional<QDate> AvailabilityException::day() const
{
    QDate parsed = QDate::fromString(date, Qt::ISODate);
    // A text that is no plain date gets a second try as a date and time, of which only the date is
    // kept.
    if (!parsed.isValid())
        parsed = QDateTime::fromString(date, Qt::ISODate).date();
    return parsed.isValid() ? std::optional<QDate>(parsed) : std::nullopt;
}

bool AvailabilityException::hasWindow() const
{
    return from && to && wallClockMinutes(*from) >= 0 && wallClockMinutes(*to) >= 0;
}

QString AvailabilityException::toString() const
{
    QString text = QStringLiteral("AvailabilityException(") + date;
    if (off)
        text += QStringLiteral(" off");
    if (hasWindow())
        text += QLatin1Char(' ') + *from + QLatin1Char('-') + *to;
    return text + QLatin1Char(')');
}

DayAvailability availabilityOn(const QDate& date, const QList<AvailabilityException>& exceptions,
                               const QList<AvailabilityWindow>& windows)
{
    const QString key = dayKey(date);
    // The stored text itself must equal the day's key, and with several exceptions for one date
    // the first in the list decides.
    const auto exception = std::find_if(exceptions.begin(), exceptions.end(),
                                        [&](const AvailabilityException& held) { return held.date == key; });
    if (exception != exceptions.end()) {
        // "off" is tested first, so it wins over any times stored beside it.
        if (exception->off)
            return DayAvailability::off();
        // Without two valid times the exception frees the whole day, even where the weekly windows
        // would limit it.
        if (!exception->hasWindow())
            return DayAvailability::unconstrained();
        return DayAvailability::of({spanFrom(*exception->from, *exception->to)});
    }
    // No windows at all means no limits were given. That differs from having windows that miss
    // this weekday, which ends as off below.
    if (windows.isEmpty())
        return DayAvailability::unconstrained();
    QList<MinuteSpan> spans;
    // A window belongs to the day it starts on: Friday 22:00 to 02:00 gives Friday 1320-1560 and
    // adds nothing to Saturday. If every window has a problem, the day counts as off.
    for (const AvailabilityWindow& window : windows)
        if (!window.problem() && window.days.contains(date.dayOfWeek()))
            spans.append(spanFrom(window.from, window.to));
    return spans.isEmpty() ? DayAvailability::off() : DayAvailability::of(spans);
}

}  // namespace brelvo
