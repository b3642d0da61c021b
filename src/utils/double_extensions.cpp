#include "double_extensions.h"

#include <QLocale>

#include <cmath>

namespace brelvo {

// fma gives the product's rounding error, so a value just below a half is not pushed over it by
// the multiplication.
double toTwoDecimals(double value)
{
    const double magnitude = std::abs(value);
    const double product = magnitude * 100;
    const double error = std::fma(magnitude, 100, -product);
    double whole = std::floor(product);
    if ((product - whole) + error >= 0.5)
        whole += 1;
    const double result = whole / 100;
    return value < 0 ? -result : result;
}

double roundToPrecision(double value, double step, bool midpointDown)
{
    const double nudged = value + (midpointDown ? -0.000000001 : 0.000000001);
    return toTwoDecimals(std::round(nudged / step) * step);
}

double roundToPrecision01(double value, bool midpointDown)
{
    return roundToPrecision(value, 0.01, midpointDown);
}

double roundToPrecision10(double value)
{
    return roundToPrecision(value, 0.1, true);
}

QString plainDecimal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString twoDecimalText(double value)
{
    // Adding 0.0 turns a negative zero into zero, so a tiny refund never prints "-0.00".
    return QString::number(toTwoDecimals(value) + 0.0, 'f', 2);
}

QString quantityAsString(double quantity)
{
    if (std::trunc(quantity) == quantity)
        return QString::number(quantity, 'f', 0);
    return QString::number(quantity, 'f', 3);
}

}  // namespace brelvo
