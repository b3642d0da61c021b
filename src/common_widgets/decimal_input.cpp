#include "common_widgets/decimal_input.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cmath>

namespace brelvo {

QValidator* decimalInput(int decimals, QObject* parent)
{
    const QString pattern =
        decimals > 0 ? QStringLiteral("\\d*([.,]\\d{0,%1})?").arg(decimals) : QStringLiteral("\\d*");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

std::optional<double> parseDecimal(const QString& text)
{
    QString normalised = text.trimmed();
    normalised.replace(u',', u'.');
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace brelvo
