#pragma once

// The rules of the product form's sizes and colours: what typed text adds to a list, the rows
// new lists give (with the limit of sold rows), the name and example of the next list, and the
// option groups that look like an older way of selling sizes.

#include "base/random_source.h"
#include "features/products/model/product_option.h"
#include "features/products/model/product_variant.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace brelvo::VariantEditing {

inline constexpr int kMaxLists = 3;
inline constexpr int kMaxSold = 250;
inline const QString kLimitMessage = QStringLiteral("That would make more than 250 sizes and colours on one product.");

// What one add box's text gives: the values to append (none already in the list, in any case,
// none twice) and what the box holds afterwards. `boxChanged` false: the box stays as it was.
struct TypedValues {
    QStringList taken;
    QString boxText;
    bool boxChanged = false;
};
// Split at commas; with `keepLast` the text after the last comma stays in the box.
TypedValues typedValues(const QString& text, bool keepLast, const QStringList& existing);

// A value typed into list `first` just now.
using AddedValue = std::pair<int, QString>;

// The rows of the new lists: the current rows kept by their values, new sold rows for new
// combinations, stored rows of vanished ones kept unsold; rows holding a value just typed are
// sold again. None when more than `kMaxSold` rows would be sold.
std::optional<QList<ProductVariant>> rowsFor(const QList<VariantDim>& lists, const QList<ProductVariant>& rows,
                                             const QSet<QString>& storedIds, const QList<AddedValue>& added = {},
                                             RandomSource& random = RandomSource::secure());

int soldCount(const QList<ProductVariant>& rows);

// "Size", else "Colour", whichever no list is called yet (in any case, "color" for "colour",
// plural or not); empty when both are taken.
QString nextListName(const QList<VariantDim>& lists);
// The add box's example for a list of that name.
QString exampleValues(const QString& name);
// The top-level option groups with choices named like a size list of the product, while a row
// is sold.
QStringList oldSizeGroups(const QList<VariantDim>& lists, const QList<ProductVariant>& rows,
                          const QList<ProductOption>& options);

}  // namespace brelvo::VariantEditing
