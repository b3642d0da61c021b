#pragma once

// The number entry of the screens that take amounts, quantities or sizes: the till's amount
// dialogs, the labels screen, and the count and receiving screens.

#include <QString>

#include <optional>

class QObject;
class QValidator;

namespace brelvo {

// Lets through only digits, at most one "." or "," and at most `decimals` digits after it; no
// separator at all for 0 decimals.
QValidator* decimalInput(int decimals = 2, QObject* parent = nullptr);

// The trimmed text with a "," read as "."; none when it is not a number.
std::optional<double> parseDecimal(const QString& text);

}  // namespace brelvo
