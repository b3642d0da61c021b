/*
 * Brings a typed phone number into one international form by stripping separators and matching two
 * patterns, and words the messages of the phone and e-mail fields, where blank text is no problem.
 */
#include "features/online/model/notify_contact.h"

#include <QRegularExpression>

namespace brelvo {

std::optional<QString> normalizeNotifyPhone(const QString& text)
{
    static const QRegularExpression dropped(QStringLiteral("[\\s()-]"));
    static const QRegularExpression international(QStringLiteral("^\\+[1-9]\\d{7,14}$"));
    static const QRegularExpression national(QStringLiteral("^0[2-9]\\d{6,9}$"));
    const QString compact = QString(text).remove(dropped);
    if (international.match(compact).hasMatch())
        return compact;
    // The leading 0 gives way to the country code: "021 123 4567" becomes "+64211234567".
    if (national.match(compact).hasMatch())
        return QStringLiteral("+64") + compact.mid(1);
    return std::nullopt;
}

std::optional<QString> notifyPhoneProblem(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Blank is tested first because `normalizeNotifyPhone` gives none for it, as for a bad number.
    if (trimmed.isEmpty() || normalizeNotifyPhone(trimmed))
        return std::nullopt;
    return QStringLiteral("Enter a mobile number, like 021 123 4567");
}

std::optional<QString> notifyEmailProblem(const QString& text)
{
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || email.match(trimmed).hasMatch())
        return std::nullopt;
    return QStringLiteral("Invalid email format");
}

}  // namespace brelvo
