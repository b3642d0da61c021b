/*
 * Parses ISO 8601 text and formats dates, with a wall-clock reading in a given zone at the centre.
 * Parsing runs from parseIso to IsoParts, then either to a UTC instant when the text has an offset
 * or to atWallClock when it has none. The day helpers also go through atWallClock, so clock
 * changes are settled in one place. Formatting walks a pattern and hands each run of one letter to
 * field().
 */
#include "date_extensions.h"

#include "base/clock.h"
#include "exceptions/format_exception.h"

#include <QLocale>
#include <QRegularExpression>

#include <cstdlib>

namespace brelvo {

namespace {

QString padded(qint64 number, qsizetype width)
{
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Names come from the fixed English locale, so the output does not follow the machine's language.
// A letter without a case is returned as written.
QString field(QChar letter, qsizetype count, const QDate& date, const QTime& time)
{
    const int hour = time.hour();
    switch (letter.unicode()) {
    case 'y':
        // Padding never shortens: a single y gives 2024 in full, while yy gives 24.
        return count == 2 ? padded(std::abs(date.year()) % 100, 2) : padded(date.year(), count);
    case 'M':
    case 'L':
        if (count >= 4)
            return english().monthName(date.month(), QLocale::LongFormat);
        if (count == 3)
            return english().monthName(date.month(), QLocale::ShortFormat);
        return padded(date.month(), count);
    case 'd':
        return padded(date.day(), count);
    case 'E':
        return english().dayName(date.dayOfWeek(), count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
    case 'H':
        return padded(hour, count);
    case 'k':
        // The four hour letters differ at the edges: at midnight H gives 0, k 24, h 12 and K 0; at
        // noon they give 12, 12, 12 and 0.
        return padded(hour == 0 ? 24 : hour, count);
    case 'h':
        return padded(hour % 12 == 0 ? 12 : hour % 12, count);
    case 'K':
        return padded(hour % 12, count);
    case 'm':
        return padded(time.minute(), count);
    case 's':
        return padded(time.second(), count);
    case 'S':
        // Digits are a fraction, so they are cut or filled on the right: 45 ms gives "04" for SS
        // and "04500" for SSSSS.
        return padded(time.msec(), 3).left(count).leftJustified(count, QLatin1Char('0'));
    case 'a':
        return hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    default:
        return QString(count, letter);
    }
}

struct IsoParts {
    QDate date;
    QTime time;
    std::optional<int> offsetSeconds;   // none: a local time
};

std::optional<IsoParts> parseIso(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s*(z|[+-]\d\d(?::?\d\d)?)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    // The year may take four to six digits, but in "20240305" the month and day need four of them,
    // so matching settles on 2024, 03, 05.
    const auto match = iso.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.captured(group).isEmpty() ? 0 : match.captured(group).toInt(); };
    IsoParts parts;
    parts.date = QDate(number(1), number(2), number(3));
    // Only milliseconds survive: finer digits are dropped, not rounded.
    const int msec = match.captured(7).isEmpty() ? 0 : match.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    parts.time = QTime(number(4), number(5), number(6), msec);
    // The pattern checks only digits; this rejects values such as 30 February or hour 25.
    if (!parts.date.isValid() || !parts.time.isValid())
        return std::nullopt;
    const QString offset = match.captured(8);
    if (offset.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0) {
        parts.offsetSeconds = 0;
    } else if (!offset.isEmpty()) {
        const QString digits = offset.mid(1).remove(QLatin1Char(':'));
        // "+05:30" becomes "0530" and then 5 * 3600 + 30 * 60 = 19800 seconds; "+05" leaves no
        // minutes, which read as 0.
        const int seconds = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        parts.offsetSeconds = offset.startsWith(QLatin1Char('-')) ? -seconds : seconds;
    }
    return parts;
}

QDateTime toDateTime(const IsoParts& parts, const QTimeZone& zone)
{
    if (!parts.offsetSeconds)
        return atWallClock(parts.date, parts.time, zone);
    return QDateTime(parts.date, parts.time, QTimeZone(*parts.offsetSeconds)).toUTC();
}

IsoParts parseOrThrow(const QString& text)
{
    const auto parts = parseIso(text);
    if (!parts)
        throw FormatException(QStringLiteral("Invalid date format: %1").arg(text));
    return *parts;
}

}  // namespace

QString toIso8601Local(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString toIso8601WithTz(const QDateTime& value)
{
    // The sign is taken from the offset and the division uses its absolute value: -12600 s is 210
    // minutes, written "-03:30".
    const int offset = value.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return toIso8601Local(value) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + padded(minutes / 60, 2) + QLatin1Char(':') + padded(minutes % 60, 2);
}

QString editStamp(const Clock& clock, const std::optional<QString>& userId)
{
    return toIso8601WithTz(clock.now()) + QStringLiteral("#") + userId.value_or(QString());
}

QString formatDate(const QDateTime& value, const QString& pattern)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text is copied; '' stands for one quote, inside quotes or out.
            ++i;
            if (i < pattern.size() && pattern[i] == QLatin1Char('\'')) {
                out += c;
                ++i;
                continue;
            }
            // A quote left open runs to the end of the pattern, and letters inside it are never
            // treated as fields.
            while (i < pattern.size()) {
                if (pattern[i] == QLatin1Char('\'')) {
                    if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
                        out += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern[i++];
            }
            continue;
        }
        if (!(c >= QLatin1Char('a') && c <= QLatin1Char('z')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype count = 1;
        while (i + count < pattern.size() && pattern[i + count] == c)
            ++count;
        out += field(c, count, date, time);
        i += count;
    }
    return out;
}

QString formatDateTime(const QDateTime& value)
{
    return formatDate(value, QStringLiteral("dd MMM y, HH:mm"));
}

QDateTime startOfDay(const QDateTime& value)
{
    // Where a clock change skips midnight, atWallClock gives the time after the jump, such as
    // 01:00, so the result still falls on the same day.
    return atWallClock(value.date(), QTime(0, 0), value.timeZone());
}

QDateTime endOfDay(const QDateTime& value)
{
    return atWallClock(value.date(), QTime(23, 59, 59), value.timeZone());
}

bool isSameDate(const QDateTime& a, const QDateTime& b)
{
    return a.date() == b.date();
}

WallClockDaySpan wallClockDaySpan(const QDate& day, const QTimeZone& zone)
{
    constexpr qint64 kWidest = 14 * 3600;
    const QDateTime start = atWallClock(day, QTime(0, 0), zone);
    // Taken from the next midnight, not from 24 hours after the start, since a day with a clock
    // change is shorter or longer. For 10 March in UTC the widened span runs from 9 March 10:00 to
    // 11 March 13:59:59.999.
    const QDateTime end = atWallClock(day.addDays(1), QTime(0, 0), zone).addMSecs(-1);
    return WallClockDaySpan{start.addSecs(-kWidest), end.addSecs(kWidest)};
}

QDateTime DateTimeTz::parseToSame(const QString& text, const QTimeZone& zone)
{
    static const QRegularExpression trailingOffset(QStringLiteral(R"([+-]\d\d:\d\d$)"));
    const QString trimmed = text.trimmed();
    // Only a trailing offset with a colon keeps its clock reading: "09:00+05:30" stays 09:00 in
    // the zone. Text ending in Z goes through toDateTime and comes back in UTC.
    if (!trailingOffset.match(trimmed).hasMatch())
        return toDateTime(parseOrThrow(trimmed), zone);
    const IsoParts parts = parseOrThrow(trimmed);
    return atWallClock(parts.date, parts.time, zone, parts.offsetSeconds);
}

std::optional<QDateTime> DateTimeTz::tryParseToSame(const std::optional<QString>& text, const QTimeZone& zone)
{
    if (!text)
        return std::nullopt;
    try {
        return parseToSame(*text, zone);
    } catch (const FormatException&) {
        return std::nullopt;
    }
}

QDateTime DateTimeTz::parseToLocal(const QString& text, const QTimeZone& zone)
{
    // Unlike parse(), which leaves text with an offset in UTC, this converts the result to the
    // zone; the instant is the same.
    return toDateTime(parseOrThrow(text), zone).toTimeZone(zone);
}

QDateTime DateTimeTz::parse(const QString& text, const QTimeZone& zone)
{
    return toDateTime(parseOrThrow(text), zone);
}

QDateTime atWallClock(const QDate& date, const QTime& time, const QTimeZone& zone, std::optional<int> offsetFromUtc)
{
    const QDateTime asUtc(date, time, QTimeZone::utc());
    if (!asUtc.isValid() || !zone.isValid())
        return QDateTime(date, time, zone);
    // The offsets a day either side: a clock change lies between them when they differ.
    const int before = zone.offsetFromUtc(asUtc.addDays(-1));
    const int after = zone.offsetFromUtc(asUtc.addDays(1));
    if (before == after)
        return asUtc.addSecs(-before).toTimeZone(zone);
    std::optional<QDateTime> first;
    // Tries both offsets. In New York on 3 November 2024, 01:30 occurs at 05:30 and 06:30 UTC; the
    // earlier wins unless offsetFromUtc names the second, -18000.
    for (const int offset : {before, after}) {
        const QDateTime instant = asUtc.addSecs(-offset);
        // An offset counts only if the zone really uses it at that instant. For the skipped 02:30
        // on 10 March 2024 in New York neither does, and the last line gives 03:30.
        if (zone.offsetFromUtc(instant) != offset)
            continue;
        if (offsetFromUtc == offset)
            return instant.toTimeZone(zone);
        if (!first || instant < *first)
            first = instant;
    }
    if (first)
        return first->toTimeZone(zone);
    // In the jump forward: read with the offset in force before it, which lands past it.
    return asUtc.addSecs(-before).toTimeZone(zone);
}

QDateTime addCalendarDays(const QDateTime& value, int days)
{
    // Keeps the clock time, not the elapsed time: 09:00 plus one day stays 09:00 even when only 23
    // hours pass.
    return atWallClock(value.date().addDays(days), value.time(), value.timeZone());
}

}  // namespace brelvo
