#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace brelvo {

// The calendar day as the forms and schedules key it: "YYYY-MM-DD", the year padded to four
// digits, month and day to two.
QString dayKey(const QDate& date);
// The day of the value in its own zone (the shop's local day for the clock's times).
inline QString dayKey(const QDateTime& value)
{
    return dayKey(value.date());
}

// Local midnight of `date`; days are built from the calendar, so a clock change rolls over.
inline QDateTime localMidnight(const QDate& date, const QTimeZone& zone)
{
    return QDateTime(date, QTime(0, 0), zone);
}
// Midnight of the value's own calendar day, in its zone.
inline QDateTime startOfDay(const QDateTime& value)
{
    return localMidnight(value.date(), value.timeZone());
}

}  // namespace brelvo
