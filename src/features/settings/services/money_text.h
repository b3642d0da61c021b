#pragma once

// Money as the register screens type and show it: two decimals, the comma read as the point.

#include <QString>

namespace brelvo {

// A money text as a number, the comma read as the point; 0 when empty or unreadable.
double readMoneyText(const QString& text);
QString moneyText(double value);  // two decimals

}  // namespace brelvo
