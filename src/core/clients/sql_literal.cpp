/*
 * Turns values into SQL literal text, or throws SqlLiteralException before any text is returned.
 * The overloads for typed text trim it, check its shape and parse it, then hand the value to the
 * overload for that type, which does the last check and the formatting.
 */
#include "sql_literal.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace brelvo {

QString SqlLiteral::text(const QString& value)
{
    if (value.contains(QChar(u'\0')))
        throw SqlLiteralException(QStringLiteral("The text holds a character that reports cannot search for."));
    QString quoted = value;
    // O'Brien becomes 'O''Brien', so the quote stays inside the literal.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SqlLiteral::number(double value)
{
    if (!std::isfinite(value))
        throw SqlLiteralException(QStringLiteral("That is not a number."));
    // Shortest text that reads back to the same value, never with an exponent SQL would misread.
    QString written = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return written == QLatin1String("-0") ? QStringLiteral("0") : written;
}

QString SqlLiteral::number(const QString& typed)
{
    // At most one separator: "-3.25" and ",5" pass, "1e5" and "1,234.50" do not, and "1,234" reads
    // as 1.234.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString trimmed = typed.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        throw SqlLiteralException(QStringLiteral("\"%1\" is not a number.").arg(trimmed));
    QString normal = trimmed;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    // Too many digits overflow to infinity, which the other overload refuses.
    return number(normal.toDouble());
}

QString SqlLiteral::date(const QDate& value)
{
    if (!value.isValid())
        throw SqlLiteralException(QStringLiteral("That is not a date."));
    return QLatin1Char('\'') + value.toString(Qt::ISODate) + QLatin1Char('\'');
}

QString SqlLiteral::date(const QString& typed)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString trimmed = typed.trimmed();
    // Both checks are needed: the parser is looser about separators and trailing text, while the
    // pattern alone would let 2024-02-30 through.
    const QDate value = QDate::fromString(trimmed, Qt::ISODate);
    if (!shape.match(trimmed).hasMatch() || !value.isValid())
        throw SqlLiteralException(QStringLiteral("\"%1\" is not a date (year-month-day).").arg(trimmed));
    return date(value);
}

}  // namespace brelvo
