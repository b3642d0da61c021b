#pragma once

#include "base/di/provider.h"

#include <QString>

namespace brelvo {

// The one money format of the screens: $1,234.50, and -$12.50 for a negative amount.
class CurrencyFormatter {
public:
    QString format(double amount) const;
};

// Made when a screen first reads it and dropped when none watches it any more.
inline const Provider<CurrencyFormatter> currencyFormatterProvider{AutoDispose, [](Ref&) { return CurrencyFormatter(); }};

}  // namespace brelvo
