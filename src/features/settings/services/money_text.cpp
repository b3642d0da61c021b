/*
 * Converts between typed money and numbers without using the system locale.
 */
#include "features/settings/services/money_text.h"

#include <cmath>

namespace brelvo {

double readMoneyText(const QString& text)
{
    QString read = text.trimmed();
    read.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = read.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString moneyText(double value)
{
    // -0.00 is shown as 0.00.
    return QString::number(std::abs(value) < 0.005 ? 0.0 : value, 'f', 2);
}

}  // namespace brelvo
