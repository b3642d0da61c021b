#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

class Clock;

// The ISO-8601 text of the value with its own offset from UTC: 2025-03-05T14:30:00.000+13:00.
QString toIso8601WithTz(const QDateTime& value);
// The same without the offset: the wall-clock time alone, 2025-03-05T14:30:00.000.
QString toIso8601Local(const QDateTime& value);
// The edit stamp of a cloud write: the clock's local time with its offset, "#", the writer's id.
QString editStamp(const Clock& clock, const std::optional<QString>& userId);

// Date patterns in the usual letters (y, M, d, E, H, h, m, s, S, a; text in single quotes),
// with English month and day names: "dd MMM y" gives 05 Mar 2025.
QString formatDate(const QDateTime& value, const QString& pattern = QStringLiteral("dd MMM y"));
QString formatDateTime(const QDateTime& value);

// 00:00:00 and 23:59:59 of the value's calendar date, in the value's own zone.
QDateTime startOfDay(const QDateTime& value);
QDateTime endOfDay(const QDateTime& value);

// The moment `zone`'s clock shows `time` on `date`. A time inside the clocks' jump forward moves
// on by the jump; one in the hour they go back is the pass at `offsetFromUtc` when that is one of
// the two, else the first. (Qt alone gives the second pass, and no time at all in the jump.)
QDateTime atWallClock(const QDate& date, const QTime& time, const QTimeZone& zone,
                      std::optional<int> offsetFromUtc = std::nullopt);

// The value's wall-clock time on the calendar date `days` away, in the value's zone: days of a
// daylight-saving change are not 24 hours long. A time that day does not have (inside the
// clocks' jump forward) moves forward by the jump.
QDateTime addCalendarDays(const QDateTime& value, int days);

// Each value by its own calendar fields, whatever their zones.
bool isSameDate(const QDateTime& a, const QDateTime& b);

// The instants a till in any zone may stamp with the wall-clock date `day`: the day in `zone`
// widened by 14 hours each side, as far as two offsets from UTC lie apart. Records read over it
// are then kept by the date their stamp shows (`DateTimeTz::parseToSame`).
struct WallClockDaySpan {
    QDateTime from;
    QDateTime to;
};
WallClockDaySpan wallClockDaySpan(const QDate& day, const QTimeZone& zone);

// Reading stored timestamps. `zone` is the shop's local zone (the clock's).
struct DateTimeTz {
    // The wall-clock time written in the text, whatever offset it carries, as a local time; in
    // the hour the clocks go back, the pass the written offset names. A text ending in "Z" is
    // read as UTC. Throws FormatException when it is no date.
    static QDateTime parseToSame(const QString& text, const QTimeZone& zone);
    static std::optional<QDateTime> tryParseToSame(const std::optional<QString>& text, const QTimeZone& zone);
    // The instant written in the text (a text without offset is local), in local time.
    static QDateTime parseToLocal(const QString& text, const QTimeZone& zone);
    // The time as written: a text without offset as a local time in `zone`, one with "Z" or an
    // offset as a UTC time (written back by `syncTimeText` in the same form).
    static QDateTime parse(const QString& text, const QTimeZone& zone);
};

}  // namespace brelvo
