/*
 * Turns the raw text rows of a price list into an ImportPlan. guessMapping ties columns to fields
 * by their headers; buildPlan then takes two passes, first reading the price and cost columns as a
 * whole to settle their decimal mark, then judging each row with that mark and matching it to a
 * product by barcode or name. readMoneyCell and parseMoney share mayGroupThousands, so the cells
 * reported as doubtful are those parseMoney takes as thousands when no mark is given. A row with a
 * problem stays in the plan, and the ImportPlan filters sort rows by `problem` and `existing`.
 */
#include "features/products/services/import/product_import_plan.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace brelvo {

namespace {

// `words` holds lower-case letters only, because guessMapping reduces a header to that form before
// an exact comparison; a word with a space or digit would never match.
struct ImportFieldWords {
    ImportField field;
    const char* label;
    const char* key;
    QStringList words;
};

// Entries must stand in the order of ImportField, since importFieldEntry uses the enum's value as
// the index. The same order decides which field claims a column first in guessMapping.
const QList<ImportFieldWords>& importFieldTable()
{
    static const QList<ImportFieldWords> table{
        {ImportField::name, "Name", "name", {"name", "productname", "product", "title", "item", "itemname"}},
        {ImportField::category, "Category", "category",
         {"category", "categoryname", "group", "department", "dept", "section"}},
        {ImportField::price, "Price", "price",
         {"price", "sellprice", "sell", "retail", "retailprice", "unitprice", "rrp", "amount"}},
        {ImportField::costPrice, "Cost price", "costPrice",
         {"cost", "costprice", "buy", "buyprice", "wholesale", "supplierprice"}},
        {ImportField::barcode, "Barcode", "barcode", {"barcode", "sku", "upc", "ean", "gtin", "plu", "code"}},
        {ImportField::description, "Description", "description", {"description", "desc", "notes", "details"}},
    };
    return table;
}

const ImportFieldWords& importFieldEntry(ImportField field)
{
    return importFieldTable()[static_cast<int>(field)];
}

// The plain decimal reading: an optional leading minus, digits with at most one point.
std::optional<double> readDecimal(const QString& text)
{
    // Both alternatives need a digit, so "-" and "." are refused while "5." and ".5" pass. A minus
    // further in fails too: "10-12" is not a number.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

QChar otherSeparator(QChar mark)
{
    return mark == u'.' ? QChar(u',') : QChar(u'.');
}

// Reads text whose decimal mark is known: the last `mark` becomes the point and the other
// separator is dropped before it. With a comma as mark, "1.234,56" gives 1234.56, and "1.234",
// which has no comma, gives 1234. An earlier second mark is left in, so "1,234,567" is refused by
// readDecimal.
std::optional<double> readWithMark(const QString& stripped, QChar mark)
{
    const QChar grouping = otherSeparator(mark);
    const qsizetype at = stripped.lastIndexOf(mark);
    if (at < 0)
        return readDecimal(QString(stripped).remove(grouping));
    return readDecimal(stripped.left(at).remove(grouping) + QLatin1Char('.') + stripped.mid(at + 1));
}

// A lone kind of separator with three characters after its last one groups thousands only when
// enough digits stand before it and they do not begin with 0 (0.500 is half).
bool mayGroupThousands(const QString& stripped, QChar separator)
{
    const qsizetype at = stripped.lastIndexOf(separator);
    if (stripped.size() - at - 1 != 3)
        return false;
    const QString digits = QString(stripped).remove(separator);
    if (digits.size() < 4)
        return false;
    // The minus is set aside so that "-0.500" is judged by its 0, just as "0.500" is.
    const QString unsigned_ = digits.startsWith(u'-') ? digits.mid(1) : digits;
    return !unsigned_.startsWith(u'0');
}

// An unmapped field, a column outside the row (short rows are allowed) and a blank cell all come
// back as nullopt, so callers have one kind of absence to handle. A returned text is trimmed and
// not empty.
std::optional<QString> cellOf(const QStringList& row, const ColumnMapping& mapping, ImportField field)
{
    const auto it = mapping.constFind(field);
    if (it == mapping.cend() || *it < 0 || *it >= row.size())
        return std::nullopt;
    const QString text = row[*it].trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A mark proven by the column wins over the user's answer. Without either, nullopt leaves
// parseMoney to judge each cell alone, which reads a doubtful "1,234" as 1234; the answer
// "decimal" makes it 1.234.
std::optional<QChar> markFor(const MoneyColumnReading& reading, bool answeredDecimal)
{
    if (reading.decimalChar)
        return reading.decimalChar;
    if (reading.separator && answeredDecimal)
        return reading.separator;
    return std::nullopt;
}

}  // namespace

QString importFieldLabel(ImportField field)
{
    return QString::fromLatin1(importFieldEntry(field).label);
}

QString importFieldKey(ImportField field)
{
    return QString::fromLatin1(importFieldEntry(field).key);
}

QString duplicatePolicyLabel(DuplicatePolicy policy)
{
    return policy == DuplicatePolicy::skip ? QStringLiteral("Skip them") : QStringLiteral("Update them");
}

// Headers are compared without case, spaces, digits or signs: "Unit Price (2)" becomes "unitprice"
// and maps to price. The match is on the whole word, so "Cost price" is not caught by "price". A
// field with no matching header is left out of the mapping.
ColumnMapping guessMapping(const QStringList& headers)
{
    static const QRegularExpression notLetter(QStringLiteral("[^a-z]"));
    QStringList normal;
    for (const QString& header : headers)
        normal.append(header.toLower().remove(notLetter));
    ColumnMapping mapping;
    QSet<int> taken;
    for (const ImportFieldWords& entry : importFieldTable()) {
        for (int column = 0; column < normal.size(); ++column) {
            // A column serves one field at most, and the leftmost match wins: with both "SKU" and
            // "Barcode" present, the barcode comes from whichever stands first.
            if (taken.contains(column) || !entry.words.contains(normal[column]))
                continue;
            mapping.insert(entry.field, column);
            taken.insert(column);
            break;
        }
    }
    return mapping;
}

QString stripToMoneyChars(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-')
            kept.append(c);
    return kept;
}

// With a mark given, the whole column's reading is followed; without one, the text decides for
// itself. Text such as "free" leaves no money characters and gives nullopt, the same as an absent
// cell, so a caller who must tell them apart has to look at the text too.
std::optional<double> parseMoney(const std::optional<QString>& text, std::optional<QChar> decimalChar)
{
    if (!text)
        return std::nullopt;
    const QString stripped = stripToMoneyChars(*text);
    if (stripped.isEmpty())
        return std::nullopt;
    if (decimalChar)
        return readWithMark(stripped, *decimalChar);
    const qsizetype dot = stripped.lastIndexOf(u'.');
    const qsizetype comma = stripped.lastIndexOf(u',');
    // When both separators occur, the later one is the decimal mark: "1,234.50" gives 1234.5 and
    // "1.234,50" gives the same.
    if (dot >= 0 && comma >= 0)
        return readWithMark(stripped, dot > comma ? QChar(u'.') : QChar(u','));
    // "1.234" may group thousands and gives 1234, while "5.50" has two digits after the point and
    // is read as it stands.
    if (dot >= 0)
        return readDecimal(mayGroupThousands(stripped, u'.') ? QString(stripped).remove(u'.') : stripped);
    if (comma >= 0) {
        if (mayGroupThousands(stripped, u','))
            return readDecimal(QString(stripped).remove(u','));
        QString first = stripped;
        // Only the first comma becomes a point: "5,50" gives 5.5, while "1,23,45" keeps a comma
        // and is refused by readDecimal.
        first[stripped.indexOf(u',')] = u'.';
        return readDecimal(first);
    }
    return readDecimal(stripped);
}

// Sets at most one of the two marks. "5,50" is certain of the comma, "1,234" is doubtful about it
// because it may be thousands, and "12" or an absent cell says nothing.
CellVerdict readMoneyCell(const std::optional<QString>& text)
{
    if (!text)
        return {};
    const QString stripped = stripToMoneyChars(*text);
    const qsizetype dot = stripped.lastIndexOf(u'.');
    const qsizetype comma = stripped.lastIndexOf(u',');
    if (dot >= 0 && comma >= 0)
        return {.decimal = dot > comma ? QChar(u'.') : QChar(u',')};
    if (dot < 0 && comma < 0)
        return {};
    const QChar separator = dot >= 0 ? QChar(u'.') : QChar(u',');
    if (mayGroupThousands(stripped, separator))
        return {.doubtful = separator};
    return {.decimal = separator};
}

// One certain cell settles the whole column: beside "5,50", a doubtful "1,234" means 1.234. If
// certain cells disagree, as "5,50" and "5.50" do, no mark is returned. The first doubtful cell,
// if there is one, then becomes the sample to ask about; otherwise the reading is empty and each
// cell is parsed alone.
MoneyColumnReading readMoneyColumn(const QList<std::optional<QString>>& cells)
{
    std::optional<QChar> mark;
    bool conflicting = false;
    std::optional<QString> sample;
    std::optional<QChar> separator;
    for (const std::optional<QString>& cell : cells) {
        const CellVerdict verdict = readMoneyCell(cell);
        if (verdict.decimal) {
            if (!mark)
                mark = verdict.decimal;
            else if (*mark != *verdict.decimal)
                conflicting = true;
        } else if (verdict.doubtful && !sample) {
            // `cell` has a value here, since readMoneyCell gives an empty verdict for an absent
            // one. Sample and separator are taken from the same cell, so buildPlan may read both
            // once it sees a sample.
            sample = cell->trimmed();
            separator = verdict.doubtful;
        }
    }
    if (mark && !conflicting)
        return {.decimalChar = mark};
    if (sample)
        return {.sample = sample, .separator = separator};
    return {};
}

// Judges the row's own texts, not the column's reading, so "1,234" still counts as doubtful after
// other cells or an answer have settled the mark.
bool ImportRow::hasDoubtfulMoney() const
{
    return readMoneyCell(priceText).doubtful.has_value() || readMoneyCell(costText).doubtful.has_value();
}

// Rows without a problem, which are exactly those of fresh() and duplicates() together, in file
// order.
QList<ImportRow> ImportPlan::valid() const
{
    QList<ImportRow> kept;
    for (const ImportRow& row : rows)
        if (!row.problem)
            kept.append(row);
    return kept;
}

QList<ImportRow> ImportPlan::fresh() const
{
    QList<ImportRow> kept;
    for (const ImportRow& row : rows)
        if (!row.problem && !row.existing)
            kept.append(row);
    return kept;
}

QList<ImportRow> ImportPlan::duplicates() const
{
    QList<ImportRow> kept;
    for (const ImportRow& row : rows)
        if (!row.problem && row.existing)
            kept.append(row);
    return kept;
}

QList<ImportRow> ImportPlan::problems() const
{
    QList<ImportRow> kept;
    for (const ImportRow& row : rows)
        if (row.problem)
            kept.append(row);
    return kept;
}

// Counts valid rows only, new and existing alike. A price of 0 is a price; only an absent one
// counts.
int ImportPlan::withoutPrice() const
{
    return static_cast<int>(std::count_if(rows.cbegin(), rows.cend(),
                                          [](const ImportRow& row) { return !row.problem && !row.price; }));
}

// Changes none of its inputs, so it can be run again after a new mapping or answer. Without a
// mapped name column every row ends as a problem.
ImportPlan buildPlan(const QStringList& categoryNames, const QList<Product>& products, const ColumnMapping& mapping,
                     const QSet<ImportField>& decimalAnswers, const QList<QStringList>& rows)
{
    ImportPlan plan;
    QHash<ImportField, MoneyColumnReading> readings;
    // The whole column is read before any row is parsed, because a cell far down may settle the
    // mark for the first one.
    for (const ImportField field : {ImportField::price, ImportField::costPrice}) {
        if (!mapping.contains(field))
            continue;
        QList<std::optional<QString>> cells;
        for (const QStringList& row : rows)
            cells.append(cellOf(row, mapping, field));
        readings.insert(field, readMoneyColumn(cells));
    }
    for (const ImportField field : {ImportField::price, ImportField::costPrice}) {
        const MoneyColumnReading reading = readings.value(field);
        // A question stays in the plan after it is answered, as `decimalAnswers` is not looked at
        // here.
        if (!reading.decimalChar && reading.sample)
            plan.questions.append({field, *reading.sample, *reading.separator});
    }
    const std::optional<QChar> priceMark = markFor(readings.value(ImportField::price),
                                                   decimalAnswers.contains(ImportField::price));
    const std::optional<QChar> costMark = markFor(readings.value(ImportField::costPrice),
                                                  decimalAnswers.contains(ImportField::costPrice));

    QHash<QString, Product> byBarcode;
    QHash<QString, Product> byName;
    // When products share a barcode or a name, the later one in the list replaces the earlier and
    // is the one rows match.
    for (const Product& product : products) {
        if (product.barcode && !product.barcode->isEmpty())
            byBarcode.insert(*product.barcode, product);
        byName.insert(product.name.trimmed().toLower(), product);
    }
    QSet<QString> known;
    for (const QString& name : categoryNames)
        known.insert(name.toLower());

    QSet<QString> seen;
    QHash<QString, QString> fresh;  // lower-cased: the form first met
    QStringList freshOrder;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& cells = rows[i];
        ImportRow row;
        row.line = i + 2;
        const std::optional<QString> name = cellOf(cells, mapping, ImportField::name);
        row.name = name.value_or(QString());
        // A one-character name is treated as missing.
        if (!name || name->size() < 2) {
            row.problem = importProblems::noName;
            plan.rows.append(row);
            continue;
        }
        // Names are compared trimmed and lower-cased, the form byName's keys have, so "Scone" and
        // "scone " are the same row.
        const QString key = name->toLower();
        if (seen.contains(key)) {
            row.problem = importProblems::repeated;
            plan.rows.append(row);
            continue;
        }
        // The name is claimed before the price is checked, so a row refused for its price still
        // makes a later row of that name a repeat.
        seen.insert(key);
        const std::optional<QString> priceText = cellOf(cells, mapping, ImportField::price);
        const std::optional<double> price = parseMoney(priceText, priceMark);
        // Only text that cannot be read is a problem. An empty price cell leaves the price absent
        // and the row valid.
        if (priceText && !price) {
            row.problem = importProblems::priceNotNumber;
            plan.rows.append(row);
            continue;
        }
        // The product form refuses a negative price; the import does too.
        if (price && *price < 0) {
            row.problem = importProblems::negativePrice;
            plan.rows.append(row);
            continue;
        }
        row.priceText = priceText;
        row.price = price;
        row.category = cellOf(cells, mapping, ImportField::category);
        row.costText = cellOf(cells, mapping, ImportField::costPrice);
        row.costPrice = parseMoney(row.costText, costMark);
        // A bad cost does not stop the row: an unreadable or negative one is dropped while
        // costText keeps what was written.
        if (row.costPrice && *row.costPrice < 0)
            row.costPrice.reset();
        row.barcode = cellOf(cells, mapping, ImportField::barcode);
        row.description = cellOf(cells, mapping, ImportField::description);
        // Reached only by rows without a problem, so a refused row never causes a category to be
        // created. Spellings that differ by case count once: "Cakes" then "cakes" lists "Cakes".
        if (row.category) {
            const QString lower = row.category->toLower();
            if (!known.contains(lower) && !fresh.contains(lower)) {
                fresh.insert(lower, *row.category);
                freshOrder.append(*row.category);
            }
        }
        // The barcode is tried first, so a renamed product is still found; the name decides only
        // when the barcode is absent or unknown.
        if (row.barcode && byBarcode.contains(*row.barcode))
            row.existing = byBarcode.value(*row.barcode);
        else if (byName.contains(key))
            row.existing = byName.value(key);
        plan.rows.append(row);
    }
    // Sorts by character code, so the order does not depend on the locale and capitals come before
    // small letters.
    std::sort(freshOrder.begin(), freshOrder.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    plan.newCategories = freshOrder;
    return plan;
}

}  // namespace brelvo
