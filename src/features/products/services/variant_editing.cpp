/*
 * Works out what an edit of a product's sizes and colours leads to, as plain functions over the
 * lists and rows passed in. Typed text goes through typedValues; the values it takes are appended
 * to the lists by the caller and given to rowsFor as added pairs, which builds the rows and
 * refuses too many. The remaining functions compare or read list names loosely, ignoring case and
 * blanks around them.
 */
#include "features/products/services/variant_editing.h"

namespace brelvo::VariantEditing {

TypedValues typedValues(const QString& text, bool keepLast, const QStringList& existing)
{
    TypedValues result;
    if (text.trimmed().isEmpty())
        return result;
    QStringList pieces = text.split(QLatin1Char(','));
    QString held;
    // split gives at least one piece, so there is always a last one to take. "S, M, L" takes S and
    // M and holds " L"; without keepLast all three are taken and the box ends empty.
    if (keepLast)
        held = pieces.takeLast();
    QStringList trimmed;
    for (const QString& piece : pieces)
        if (!piece.trimmed().isEmpty())
            trimmed.append(piece.trimmed());
    // No finished value yet, as with "S" under keepLast or a lone comma: the box is left alone.
    if (trimmed.isEmpty())
        return result;
    // Only leading blanks go, so a space typed after "Dark" survives for the next word.
    qsizetype start = 0;
    while (start < held.size() && held[start].isSpace())
        ++start;
    result.boxText = held.mid(start);
    // Set even when every piece turns out to be a duplicate, so that repeated values still leave
    // the box.
    result.boxChanged = true;
    const auto known = [](const QStringList& values, const QString& value) {
        return values.contains(value, Qt::CaseInsensitive);
    };
    for (const QString& piece : trimmed)
        if (!known(existing, piece) && !known(result.taken, piece))
            result.taken.append(piece);
    return result;
}

int soldCount(const QList<ProductVariant>& rows)
{
    int sold = 0;
    for (const ProductVariant& row : rows)
        if (row.active)
            ++sold;
    return sold;
}

std::optional<QList<ProductVariant>> rowsFor(const QList<VariantDim>& lists, const QList<ProductVariant>& rows,
                                             const QSet<QString>& storedIds, const QList<AddedValue>& added,
                                             RandomSource& random)
{
    QList<ProductVariant> next = variantsFor(lists, rows, storedIds, random);
    for (ProductVariant& row : next) {
        // A row with another number of values belongs to an earlier set of lists, where a position
        // need not mean the same list.
        if (row.values.size() != lists.size())
            continue;
        for (const AddedValue& pair : added)
            if (pair.first < row.values.size() && row.values[pair.first] == pair.second) {
                // Typing M again after it was removed brings its stored, unsold row back as sold.
                row = row.copyWith({.active = true});
                break;
            }
    }
    // Counted after the loop above, which can raise the number: 250 sold rows pass, 251 give none.
    if (soldCount(next) > kMaxSold)
        return std::nullopt;
    return next;
}

namespace {

QString normalForm(const QString& name)
{
    // "Colors " becomes "colors", then "colours", then "colour", so it counts as the Colour list.
    QString text = name.trimmed().toLower();
    text.replace(QStringLiteral("color"), QStringLiteral("colour"));
    if (text.endsWith(QLatin1Char('s')))
        text.chop(1);
    return text;
}

QString withoutPlural(QString text)
{
    if (text.endsWith(QLatin1Char('s')))
        text.chop(1);
    return text;
}

}  // namespace

QString nextListName(const QList<VariantDim>& lists)
{
    for (const QString& candidate : {QStringLiteral("Size"), QStringLiteral("Colour")}) {
        bool taken = false;
        for (const VariantDim& list : lists)
            taken = taken || normalForm(list.name) == normalForm(candidate);
        if (!taken)
            return candidate;
    }
    return {};
}

QString exampleValues(const QString& name)
{
    const QString text = name.trimmed().toLower();
    if (text.startsWith(QStringLiteral("col")))
        return QStringLiteral("Black, Navy, Tan");
    if (text.startsWith(QStringLiteral("size")))
        return QStringLiteral("S, M, L");
    return QStringLiteral("Wide, Regular");
}

QStringList oldSizeGroups(const QList<VariantDim>& lists, const QList<ProductVariant>& rows,
                          const QList<ProductOption>& options)
{
    if (soldCount(rows) == 0)
        return {};
    // Both spellings are listed because withoutPlural, unlike normalForm, does not turn one into
    // the other.
    QSet<QString> references{QStringLiteral("size"), QStringLiteral("colour"), QStringLiteral("color")};
    for (const VariantDim& list : lists)
        references.insert(list.name.trimmed().toLower());
    QSet<QString> singular;
    for (const QString& reference : references)
        singular.insert(withoutPlural(reference));
    QStringList names;
    // The plural is dropped on both sides: a list "Material" finds a group "Materials", which is
    // reported under its name as typed.
    for (const ProductOption& group : options)
        if (!group.options.isEmpty() && singular.contains(withoutPlural(group.name.trimmed().toLower())))
            names.append(group.name);
    return names;
}

}  // namespace brelvo::VariantEditing
