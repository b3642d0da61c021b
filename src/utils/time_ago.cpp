/*
 * Turns the distance between a time and the clock's now into a rough English phrase, taking the
 * largest unit that fits and rounding down.
 */
#include "time_ago.h"

namespace brelvo {

namespace {

QString ago(qint64 count, const char* unit, const char* one)
{
    if (count == 1)
        return QString::fromLatin1(one);
    return QStringLiteral("%1 %2s ago").arg(count).arg(QLatin1String(unit));
}

}  // namespace

QString timeAgo(const QDateTime& value, const Clock& clock)
{
    const qint64 seconds = (clock.nowMicros() / 1000 - value.toMSecsSinceEpoch()) / 1000;
    // A value in the future also reads "just now".
    if (seconds < 45)
        return QStringLiteral("just now");
    // 45 to 59 seconds give 0 whole minutes, hence the floor of 1 below.
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return ago(std::max<qint64>(1, minutes), "minute", "a minute ago");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return ago(hours, "hour", "an hour ago");
    const qint64 days = hours / 24;
    if (days < 30)
        return ago(days, "day", "a day ago");
    // A month counts 30 days and a year 365, so 364 days read "12 months ago" and 729 "a year
    // ago".
    if (days < 365)
        return ago(days / 30, "month", "a month ago");
    return ago(days / 365, "year", "a year ago");
}

}  // namespace brelvo
