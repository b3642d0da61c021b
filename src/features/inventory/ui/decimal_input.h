#pragma once

// The number entry of the count and receiving screens, shared with other screens that take
// quantities or sizes.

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
