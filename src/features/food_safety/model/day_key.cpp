/*
 * Joins zero-padded calendar numbers without using a locale, so 5 March 2026 gives "2026-03-05"
 * everywhere.
 */
#include "features/food_safety/model/day_key.h"

namespace brelvo {

QString dayKey(const QDate& date)
{
    const auto padded = [](int number, int width) {
        return QString::number(number).rightJustified(width, QLatin1Char('0'));
    };
    return padded(date.year(), 4) + QLatin1Char('-') + padded(date.month(), 2) + QLatin1Char('-') + padded(date.day(), 2);
}

}  // namespace brelvo
