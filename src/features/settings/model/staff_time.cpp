#include "features/settings/model/staff_time.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"

namespace brelvo {

namespace {

QDateTime cutToMinute(const QDateTime& time)
{
    QDateTime cut = time;
    cut.setTime(QTime(time.time().hour(), time.time().minute()));
    return cut;
}

std::optional<QString> textField(const QJsonObject& map, const QString& name)
{
    const QJsonValue value = map.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

}  // namespace

StaffTime StaffTime::copyWith(std::optional<QString> newNote, std::optional<QDateTime> newTimeOut) const
{
    return StaffTime{staffId, timeIn, std::move(newTimeOut), newNote ? std::move(newNote) : note};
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
    const qint64 minutes = timeInRnd().secsTo(*out) / 60;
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
    QJsonObject map{{"staffId", staffId}, {"in", textOf(timeIn)}};
    if (timeOut)
        map.insert(QStringLiteral("out"), textOf(*timeOut));
    if (note)
        map.insert(QStringLiteral("note"), *note);
    return map;
}

StaffTime StaffTime::fromMap(const QJsonObject& map, const QTimeZone& zone)
{
    const std::optional<QString> staffId = textField(map, QStringLiteral("staffId"));
    const std::optional<QString> in = textField(map, QStringLiteral("in"));
    if (!staffId || !in)
        throw FormatException(QStringLiteral("A clock record needs a staff member and a check-in time"));
    StaffTime time{*staffId, DateTimeTz::parseToSame(*in, zone)};
    time.timeOut = DateTimeTz::tryParseToSame(textField(map, QStringLiteral("out")), zone);
    time.note = textField(map, QStringLiteral("note"));
    return time;
}

QString StaffTime::toString() const
{
    return QStringLiteral("StaffTime(staffId: %1, timeIn: %2, timeOut: %3, note: %4)")
        .arg(staffId, textOf(timeIn), timeOut ? textOf(*timeOut) : QStringLiteral("none"),
             note.value_or(QStringLiteral("none")));
}

bool StaffTime::operator==(const StaffTime& other) const
{
    return toMap() == other.toMap();
}

}  // namespace brelvo
