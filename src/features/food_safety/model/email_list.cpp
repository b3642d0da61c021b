/*
 * Splits the text in emailPieces(), on which both the stored form and the check build, so " x , ,y
 * " is stored as "x,y".
 */
#include "features/food_safety/model/email_list.h"

#include <QRegularExpression>

namespace brelvo {

QStringList emailPieces(const QString& text)
{
    QStringList pieces;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

QString normalizedEmailList(const QString& text)
{
    return emailPieces(text).join(QLatin1Char(','));
}

std::optional<QString> firstInvalidEmail(const QString& text)
{
    // Static, so the pattern is built once. Text without any pieces has nothing to fail and gives
    // none.
    static const QRegularExpression address(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    for (const QString& piece : emailPieces(text))
        if (!address.match(piece).hasMatch())
            return piece;
    return std::nullopt;
}

}  // namespace brelvo
