/*
 * Reads, writes and measures clock records. Times keep their seconds in the record, and only the
 * rounded getters and the duration drop them. The check-in text read from a store is carried
 * through copying and writing unchanged, because the record id is built from it and equality
 * compares it.
 */
#include "features/settings/model/staff_time.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/json_fields.h"

namespace brelvo {

namespace {

// By elapsed time: setting the wall-clock time again would move a check-in in the hour the clocks
// go back onto that hour's second pass.
QDateTime cutToMinute(const QDateTime& time)
{
    // A time of 10:15:42.300 goes back by 42,300 ms to 10:15:00.000.
    return time.addMSecs(-qint64(time.time().second()) * 1000 - time.time().msec());
}

}  // namespace

StaffTime StaffTime::copyWith(std::optional<QString> newNote, std::optional<QDateTime> newTimeOut) const
{
    // The two arguments treat none differently: a missing note keeps the old one, but a missing
    // check-out clears `timeOut`. To change only the note, pass the current `timeOut` along.
    return StaffTime{staffId, timeIn, std::move(newTimeOut), newNote ? std::move(newNote) : note, storedIn};
}

QDateTime StaffTime::timeInRnd() const
{
    return cutToMinute(timeIn);
}

std::optional<QDateTime> StaffTime::timeOutRnd() const
{
    if (!timeOut)
        return std::nullopt;
    return cutToMinute(*timeOut);
}

QString StaffTime::timeDifferenceString() const
{
    const std::optional<QDateTime> out = timeOutRnd();
    if (!out)
        return {};
    // Cutting comes before subtracting, so 09:00:50 to 17:30:10 gives 510 minutes, "08:30",
    // although slightly less time passed.
    const qint64 minutes = timeInRnd().secsTo(*out) / 60;
    // The sign is taken off first, as division and remainder would each carry it: -5 minutes
    // becomes "-00:05". The width of two is a minimum, so 100 hours print in full.
    const qint64 whole = minutes < 0 ? -minutes : minutes;
    const QString text = QStringLiteral("%1:%2")
                             .arg(whole / 60, 2, 10, QLatin1Char('0'))
                             .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return minutes < 0 ? QStringLiteral("-") + text : text;
}

QString StaffTime::textOf(const QDateTime& time)
{
    return toIso8601WithTz(time);
}

QJsonObject StaffTime::toMap() const
{
    QJsonObject map{{"staffId", staffId}, {"in", timeInText()}};
    if (timeOut)
        map.insert(QStringLiteral("out"), textOf(*timeOut));
    if (note)
        map.insert(QStringLiteral("note"), *note);
    return map;
}

StaffTime StaffTime::fromMap(const QJsonObject& map, const QTimeZone& zone)
{
    const JsonFields fields(map, {.mistyped = Mistyped::readsAsAbsent});
    const std::optional<QString> staffId = fields.optional<QString>("staffId");
    const std::optional<QString> in = fields.optional<QString>("in");
    if (!staffId || !in)
        throw FormatException(QStringLiteral("A clock record needs a staff member and a check-in time"));
    StaffTime time{*staffId, DateTimeTz::parseToSame(*in, zone)};
    // Rebuilding this text from `timeIn` could spell the same moment differently and so change the
    // record id.
    time.storedIn = *in;
    time.timeOut = fields.optionalLocalTime("out", zone);
    time.note = fields.optional<QString>("note");
    return time;
}

QString StaffTime::toString() const
{
    return QStringLiteral("StaffTime(staffId: %1, timeIn: %2, timeOut: %3, note: %4)")
        .arg(staffId, timeInText(), timeOut ? textOf(*timeOut) : QStringLiteral("none"),
             note.value_or(QStringLiteral("none")));
}

bool StaffTime::operator==(const StaffTime& other) const
{
    // Comparing the maps means a record with `storedIn` equals one without it when their check-in
    // texts agree.
    return toMap() == other.toMap();
}

}  // namespace brelvo
