#pragma once

// What was read from one supplier invoice or delivery docket, as the model's "invoice.write" tool
// wrote it out. Nothing here is matched to stock yet.

#include "exceptions/app_exception.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct InvoiceLine {
    QString desc{};   // trimmed, never empty in a read file
    std::optional<QString> code{};
    std::optional<QString> barcode{};
    std::optional<double> qty{};
    std::optional<QString> unit{};   // "ctn", "ea", "kg" as printed
    std::optional<double> unitPrice{};
    std::optional<double> lineTotal{};
    std::optional<QString> unsure{};   // the reader's note on what it could not read for certain

    // "2 ctn Flour 25kg": the quantity, the unit and the description, each when present.
    QString label() const;

    // Throws FormatException when "desc" is neither text nor absent.
    static InvoiceLine fromJson(const QJsonObject& json);

    bool operator==(const InvoiceLine&) const = default;
};

struct InvoiceFile {
    std::optional<QString> supplier{};
    std::optional<QString> invoiceNumber{};
    std::optional<QString> invoiceDate{};   // "yyyy-mm-dd" only
    bool pricesIncludeTax = false;
    std::optional<double> total{};
    std::optional<double> tax{};
    std::optional<double> freight{};
    QList<InvoiceLine> lines{};

    // Lines without a description are skipped. Throws FormatException when "lines" is neither a
    // list nor absent.
    static InvoiceFile fromJson(const QJsonObject& json);

    bool operator==(const InvoiceFile&) const = default;
};

namespace InvoiceValues {
// A whole number without decimals, anything else in the shortest form that reads back the same.
QString num(double value);
// A text trimmed or a number written out; none for anything else or a blank text.
std::optional<QString> text(const QJsonValue& value);
// A number, or a text with everything but digits, "." and "-" dropped ("1,180.00" is 1180).
std::optional<double> number(const QJsonValue& value);
}  // namespace InvoiceValues

// The reading found no invoice in what it was given.
class InvoiceReadException : public AppException {
public:
    InvoiceReadException()
        : AppException(QStringLiteral("That didn't read as an invoice. Try a clearer photo, flat and in good light."))
    {
    }
};

}  // namespace brelvo
