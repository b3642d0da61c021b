#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace brelvo {

// The calendar day as the forms and schedules key it: "YYYY-MM-DD", the year padded to four
// digits, month and day to two.
QString dayKey(const QDate& date);
// The day of the value in its own zone (the shop's local day for the clock's times).
inline QString dayKey(const QDateTime& value)
{
    return dayKey(value.date());
}

}  // namespace brelvo
