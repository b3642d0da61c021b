#pragma once

#include <QString>

namespace brelvo {

// A new password's rule: at least 8 characters, none a line break, with a capital A to Z, a small
// letter a to z and a digit 0 to 9 somewhere. Accented capitals do not count.
bool meetsNewPasswordRule(const QString& password);

}  // namespace brelvo
