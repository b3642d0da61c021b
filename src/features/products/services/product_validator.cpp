/*
 * Turns the text of a form field into none or the message to show, and keeps no state between
 * calls. Missing text counts as empty, and blanks around the text never matter. The price rules
 * form a chain: the optional one settles empty text itself and hands the rest to the required one,
 * which reads the number through parseFormNumber.
 */
#include "features/products/services/product_validator.h"

#include <QRegularExpression>

namespace brelvo {

std::optional<double> parseFormNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Digits with an optional point and sign, or an exponent: what a plain number reads as. A
    // comma is never a decimal mark here, and "nan" or "inf" are no prices.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // 1e999 fits the pattern but overflows a double: ok is then false and the answer is none, not
    // infinity.
    const double value = trimmed.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> ProductValidator::titleValidator(const std::optional<QString>& text) const
{
    if (text.value_or(QString()).trimmed().size() < 2)
        return QStringLiteral("Give the product a name (2 characters or more)");
    return std::nullopt;
}

std::optional<QString> ProductValidator::priceValidator(const std::optional<QString>& text) const
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Set a price (0 if it is free)");
    const std::optional<double> value = parseFormNumber(trimmed);
    if (!value)
        return QStringLiteral("Not a valid number");
    // The pattern lets a sign through, so -5 parses and is refused only here; 0 passes.
    if (*value < 0)
        return QStringLiteral("Price cannot be negative");
    return std::nullopt;
}

std::optional<QString> ProductValidator::optionalPriceValidator(const std::optional<QString>& text) const
{
    // Has to come first, since priceValidator answers blank text with a message.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return priceValidator(text);
}

std::optional<QString> ProductValidator::categoryValidator(const std::optional<QString>& text) const
{
    if (!text || text->trimmed().isEmpty())
        return QStringLiteral("Pick a category");
    return std::nullopt;
}

std::optional<QString> ProductValidator::webNameValidator(const std::optional<QString>& text) const
{
    // Counted after trimming: 100 passes, 101 is refused with (101/100).
    const int length = static_cast<int>(text.value_or(QString()).trimmed().size());
    if (length > webNameLimit)
        return QStringLiteral("Too long for a name (%1/%2). Put sales copy in Web description.").arg(length).arg(webNameLimit);
    return std::nullopt;
}

}  // namespace brelvo
