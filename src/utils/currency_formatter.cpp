#include "currency_formatter.h"

#include <QLocale>

#include <cmath>

namespace brelvo {

QString CurrencyFormatter::format(double amount) const
{
    static const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    const QString digits = usEnglish.toString(std::abs(amount), 'f', 2);
    // An amount that shows as zero carries no sign: "-$0.00" reads as a debt.
    const bool negative = amount < 0 && digits != QLatin1String("0.00");
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

}  // namespace brelvo
