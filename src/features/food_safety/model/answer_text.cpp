/*
 * Tests the kind of a JSON answer in turn and gives its text; null and undefined match no test and
 * fall through to the null string at the end.
 */
#include "features/food_safety/model/answer_text.h"

#include "utils/ordered_json.h"

#include <QLocale>

#include <cmath>

namespace brelvo {

QString answerText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers go through qint64, so 5.0 gives "5"; 2.5 and anything from 1e15 up take
        // the shortest form.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isArray() || value.isObject())
        return QString::fromUtf8(compactJson(value));
    return {};
}

}  // namespace brelvo
