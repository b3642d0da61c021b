#pragma once

// Reading a number typed by staff, for screens and the views behind them alike.

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <optional>

namespace brelvo {

// The trimmed text with every "," read as ".", as a number of an optional sign, digits, an
// optional fraction and an optional exponent ("2,5", ".5", "-1e3"); none for anything else,
// the empty text, "inf", "nan", hexadecimal or thousands separators included.
inline std::optional<double> parseDecimal(const QString& text)
{
    static const QRegularExpression notation(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    QString normalised = text.trimmed();
    normalised.replace(u',', u'.');
    if (!notation.match(normalised).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace brelvo
