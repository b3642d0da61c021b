#pragma once

#include <QString>

namespace brelvo {

// The one money format of the screens: $1,234.50, and -$12.50 for a negative amount.
class CurrencyFormatter {
public:
    QString format(double amount) const;
};

}  // namespace brelvo
