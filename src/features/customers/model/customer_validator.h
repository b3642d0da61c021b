#pragma once

// The checks of a customer's contact details, as the profile form applies them on save. Each
// gives none for acceptable text, else the message shown under the field.

#include <QString>

#include <optional>

namespace brelvo {

namespace EmailValidator {
// The whole text against the address pattern; the typographic apostrophe is allowed before the
// "@", the ASCII one is not.
bool isValid(const QString& text);
}  // namespace EmailValidator

namespace PhoneNumberValidator {
// Checked with every space removed: an optional "+" and "(", three digits, ")", three digits
// and three to six more, with an optional dash, space or dot between the groups.
bool isValid(const QString& text);
}  // namespace PhoneNumberValidator

struct CustomerValidator {
    std::optional<QString> nameValidator(const std::optional<QString>& text) const;
    std::optional<QString> emailValidator(const std::optional<QString>& text) const;
    std::optional<QString> phoneValidator(const std::optional<QString>& text) const;
};

}  // namespace brelvo
