#pragma once

// The number entry of the screens that take amounts, quantities or sizes: the till's amount
// dialogs, the labels screen, and the count and receiving screens.

#include <QString>

#include <optional>

class QObject;
class QValidator;

namespace brelvo {

// The filter of a number box. After every edit by the user the box keeps the longest leading
// part of its text that is digits, at most one "." or "," and at most `decimals` digits after
// it (no separator at all for 0 decimals): a letter, a second separator or an extra decimal ends
// the text where it stands, so a pasted "12.345" in a 2-decimal box leaves "12.34". Text the
// program puts in the box is left as it is.
QValidator* decimalInput(int decimals = 2, QObject* parent = nullptr);

// The trimmed text with every "," read as ".", as a number of an optional sign, digits, an
// optional fraction and an optional exponent ("2,5", ".5", "-1e3"); none for anything else,
// the empty text, "inf", "nan", hexadecimal or thousands separators included.
std::optional<double> parseDecimal(const QString& text);

}  // namespace brelvo
