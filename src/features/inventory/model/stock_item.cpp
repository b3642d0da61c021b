#include "features/inventory/model/stock_item.h"

#include <cmath>

namespace brelvo {

QString Units::format(const QString& baseUnit, double quantity, const std::optional<QString>& display)
{
    const QString base = baseUnit.toLower();
    const QString shown = display.value_or(baseUnit).toLower();
    double value = quantity;
    if ((base == QLatin1String("g") && shown == QLatin1String("kg"))
        || (base == QLatin1String("ml") && shown == QLatin1String("l")))
        value = quantity / 1000;
    QString number = QString::number(std::round(value * 1000) / 1000, 'f', 3);
    while (number.endsWith(QLatin1Char('0')))
        number.chop(1);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    if (number == QLatin1String("-0"))
        number = QStringLiteral("0");
    const bool measured = shown == QLatin1String("g") || shown == QLatin1String("kg") || shown == QLatin1String("ml")
                          || shown == QLatin1String("l");
    return measured ? number + QLatin1Char(' ') + display.value_or(baseUnit) : number;
}

}  // namespace brelvo
