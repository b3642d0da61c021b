/*
 * Tests contact details by length or regular expression. Email and phone may be left blank, so
 * their validators accept that before a pattern runs, while a name has to be given.
 */
#include "features/customers/model/customer_validator.h"

#include <QRegularExpression>

namespace brelvo {

bool EmailValidator::isValid(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[a-zA-Z0-9.!#$%&\u2019*+/=?^_`{|}~-]+@[a-zA-Z0-9-]+(?:\\.[a-zA-Z0-9-]+)*$"));
    return pattern.match(text).hasMatch();
}

bool PhoneNumberValidator::isValid(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("(^[\\+]?[(]?[0-9]{3}[)]?[-\\s\\.]?[0-9]{3}[-\\s\\.]?[0-9]{3,6}$)"));
    // Nine to twelve digits pass, and the groups are mere counts: "+64 21 123 4567" becomes
    // "+64211234567" and splits into 642, 112 and 34567.
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(' '));
    return pattern.match(cleaned).hasMatch();
}

std::optional<QString> CustomerValidator::nameValidator(const std::optional<QString>& text) const
{
    if (!text)
        return QStringLiteral("Can't be empty");
    // Surrounding blanks don't count: " A " has length 1 and fails.
    if (text->trimmed().size() >= 2)
        return std::nullopt;
    return QStringLiteral("Minimum length: 2 characters");
}

std::optional<QString> CustomerValidator::emailValidator(const std::optional<QString>& text) const
{
    if (!text || text->trimmed().isEmpty() || EmailValidator::isValid(*text))
        return std::nullopt;
    return QStringLiteral("Invalid email format");
}

std::optional<QString> CustomerValidator::phoneValidator(const std::optional<QString>& text) const
{
    if (!text || text->trimmed().isEmpty() || PhoneNumberValidator::isValid(*text))
        return std::nullopt;
    return QStringLiteral("Invalid phone number format");
}

}  // namespace brelvo
