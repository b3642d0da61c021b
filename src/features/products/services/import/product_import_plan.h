#pragma once

// What a price list would do to the catalogue, worked out before anything is written: the
// column each product field comes from, how its prices are written, and per data row a new
// product, an update or a skip with the reason. Pure: built again whenever an input changes.

#include "features/products/model/product.h"

#include <QChar>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// In the order of guessing, of the mapping lines and of the questions.
enum class ImportField { name, category, price, costPrice, barcode, description };
inline constexpr ImportField kImportFields[] = {ImportField::name,      ImportField::category, ImportField::price,
                                                ImportField::costPrice, ImportField::barcode,  ImportField::description};
QString importFieldLabel(ImportField field);
QString importFieldKey(ImportField field);  // "name", "costPrice", …
inline bool importFieldRequired(ImportField field) { return field == ImportField::name; }

using ColumnMapping = QMap<ImportField, int>;

enum class DuplicatePolicy { skip, update };
QString duplicatePolicyLabel(DuplicatePolicy policy);

// What one money cell says of its decimal mark: certain, doubtful, or nothing.
struct CellVerdict {
    std::optional<QChar> decimal;
    std::optional<QChar> doubtful;
    bool operator==(const CellVerdict&) const = default;
};

struct MoneyColumnReading {
    std::optional<QChar> decimalChar;
    std::optional<QString> sample;
    std::optional<QChar> separator;
    bool operator==(const MoneyColumnReading&) const = default;
};

struct MoneyQuestion {
    ImportField field = ImportField::price;
    QString sample;
    QChar separator;
    bool operator==(const MoneyQuestion&) const = default;
};

namespace importProblems {
inline const QString noName = QStringLiteral("No name");
inline const QString priceNotNumber = QStringLiteral("Price is not a number");
inline const QString negativePrice = QStringLiteral("Price cannot be negative");
inline const QString repeated = QStringLiteral("Repeated in this file");
}  // namespace importProblems

struct ImportRow {
    int line = 0;  // the first data row is line 2
    QString name;
    std::optional<QString> category;
    std::optional<double> price;
    std::optional<QString> priceText;
    std::optional<double> costPrice;
    std::optional<QString> costText;
    std::optional<QString> barcode;
    std::optional<QString> description;
    std::optional<QString> problem;
    std::optional<Product> existing;

    bool hasDoubtfulMoney() const;
};

struct ImportPlan {
    QList<ImportRow> rows;
    QStringList newCategories;
    QList<MoneyQuestion> questions;

    QList<ImportRow> valid() const;
    QList<ImportRow> fresh() const;
    QList<ImportRow> duplicates() const;
    QList<ImportRow> problems() const;
    int withoutPrice() const;
};

ColumnMapping guessMapping(const QStringList& headers);
// None when the text holds no number; `decimalChar` absent: worked out from the text.
std::optional<double> parseMoney(const std::optional<QString>& text, std::optional<QChar> decimalChar = std::nullopt);
QString stripToMoneyChars(const QString& text);
CellVerdict readMoneyCell(const std::optional<QString>& text);
MoneyColumnReading readMoneyColumn(const QList<std::optional<QString>>& cells);
ImportPlan buildPlan(const QStringList& categoryNames, const QList<Product>& products, const ColumnMapping& mapping,
                     const QSet<ImportField>& decimalAnswers, const QList<QStringList>& rows);

}  // namespace brelvo
