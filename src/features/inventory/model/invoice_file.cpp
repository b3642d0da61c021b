/*
 * Turns the JSON of one read invoice into typed values, lenient about single values and strict
 * about overall shape. InvoiceFile::fromJson reads the header fields, then passes each usable
 * entry of "lines" to InvoiceLine::fromJson. Both send raw values through InvoiceValues, where an
 * unusable one becomes none instead of an error. Only a "desc" or "lines" of the wrong type
 * throws, and that ends the whole read.
 */
#include "features/inventory/model/invoice_file.h"

#include "exceptions/format_exception.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace brelvo {

namespace InvoiceValues {

QString num(double value)
{
    // The 1e15 limit keeps the cast within qint64; infinities and NaN fail the first test and are
    // never cast.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<QString> text(const QJsonValue& value)
{
    if (value.isString()) {
        const QString trimmed = value.toString().trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }
    // A code written as the JSON number 10023 still comes through as "10023".
    if (value.isDouble())
        return num(value.toDouble());
    return std::nullopt;
}

std::optional<double> number(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    QString kept;
    for (const QChar c : value.toString())
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'))
            kept.append(c);
    // A text with no digits, such as "n/a", leaves nothing to parse and gives none rather than 0.
    bool ok = false;
    const double parsed = kept.toDouble(&ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

}  // namespace InvoiceValues

QString InvoiceLine::label() const
{
    QStringList parts;
    if (qty)
        parts.push_back(InvoiceValues::num(*qty));
    if (unit && !unit->isEmpty())
        parts.push_back(*unit);
    parts.push_back(desc);
    return parts.join(QLatin1Char(' '));
}

InvoiceLine InvoiceLine::fromJson(const QJsonObject& json)
{
    const QJsonValue desc = json.value(QStringLiteral("desc"));
    if (!desc.isUndefined() && !desc.isNull() && !desc.isString())
        throw FormatException(QStringLiteral("An invoice line's \"desc\" is not text"));
    InvoiceLine line;
    line.desc = desc.toString().trimmed();
    line.code = InvoiceValues::text(json.value(QStringLiteral("code")));
    line.barcode = InvoiceValues::text(json.value(QStringLiteral("barcode")));
    line.qty = InvoiceValues::number(json.value(QStringLiteral("qty")));
    line.unit = InvoiceValues::text(json.value(QStringLiteral("unit")));
    line.unitPrice = InvoiceValues::number(json.value(QStringLiteral("unitPrice")));
    line.lineTotal = InvoiceValues::number(json.value(QStringLiteral("lineTotal")));
    line.unsure = InvoiceValues::text(json.value(QStringLiteral("unsure")));
    return line;
}

InvoiceFile InvoiceFile::fromJson(const QJsonObject& json)
{
    static const QRegularExpression isoDay(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    InvoiceFile file;
    file.supplier = InvoiceValues::text(json.value(QStringLiteral("supplier")));
    file.invoiceNumber = InvoiceValues::text(json.value(QStringLiteral("invoiceNumber")));
    file.invoiceDate = InvoiceValues::text(json.value(QStringLiteral("invoiceDate")));
    // A date in another layout, such as "07/03/2025", is dropped rather than guessed at.
    if (file.invoiceDate && !isoDay.match(*file.invoiceDate).hasMatch())
        file.invoiceDate.reset();
    const QJsonValue includes = json.value(QStringLiteral("pricesIncludeTax"));
    // Only a JSON true counts; the text "true" or the number 1 reads as false.
    file.pricesIncludeTax = includes.isBool() && includes.toBool();
    file.total = InvoiceValues::number(json.value(QStringLiteral("total")));
    file.tax = InvoiceValues::number(json.value(QStringLiteral("tax")));
    file.freight = InvoiceValues::number(json.value(QStringLiteral("freight")));
    const QJsonValue lines = json.value(QStringLiteral("lines"));
    // An explicit null is not undefined, so it throws here, while a missing key gives an invoice
    // without lines.
    if (!lines.isUndefined() && !lines.isArray())
        throw FormatException(QStringLiteral("The invoice's \"lines\" are not a list"));
    for (const QJsonValue& element : lines.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject line = element.toObject();
        const QJsonValue desc = line.value(QStringLiteral("desc"));
        if (desc.isString() && desc.toString().trimmed().isEmpty())
            continue;
        // A "desc" of another type, such as a number, passes both checks on purpose and makes
        // InvoiceLine::fromJson throw.
        if (desc.isUndefined() || desc.isNull())
            continue;
        file.lines.push_back(InvoiceLine::fromJson(line));
    }
    return file;
}

}  // namespace brelvo
