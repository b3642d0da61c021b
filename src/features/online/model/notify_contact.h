#pragma once

// Where new-order alerts go: a mobile number in international form and an e-mail address.

#include <QString>

#include <optional>

namespace brelvo {

// "+" and 8 to 15 digits, from a number typed with spaces, brackets or dashes; a New Zealand
// number typed from its leading 0 gets "+64" in place of it. None when it is neither.
std::optional<QString> normalizeNotifyPhone(const QString& text);

// The field's message, or none when the trimmed text is empty or a number.
std::optional<QString> notifyPhoneProblem(const QString& text);
// The field's message, or none when the trimmed text is empty or one address.
std::optional<QString> notifyEmailProblem(const QString& text);

}  // namespace brelvo
