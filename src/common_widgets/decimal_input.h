#pragma once

// The number entry of the screens that take amounts, quantities or sizes: the till's amount
// dialogs, the labels screen, and the count and receiving screens.

#include "utils/decimal_text.h"

#include <QString>

class QObject;
class QValidator;

namespace brelvo {

// The filter of a number box. After every edit by the user the box keeps the longest leading
// part of its text that is digits, at most one "." or "," and at most `decimals` digits after
// it (no separator at all for 0 decimals): a letter, a second separator or an extra decimal ends
// the text where it stands, so a pasted "12.345" in a 2-decimal box leaves "12.34". Text the
// program puts in the box is left as it is.
QValidator* decimalInput(int decimals = 2, QObject* parent = nullptr);

}  // namespace brelvo
