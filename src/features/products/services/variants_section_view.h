#pragma once

// What the product form's "Sizes and colours" shows, from the form's lists and rows: each list
// with its values and add box, the line to add another list, how many rows are sold, the rows
// in their order, the offer to make the missing barcodes, the notes of a product sold in sizes
// and the older option groups that look like sizes.

#include "features/products/model/product_option.h"
#include "features/products/model/product_variant.h"
#include "features/products/services/variant_editing.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace brelvo {

struct VariantsSectionInputs {
    QList<VariantDim> dims;
    QList<ProductVariant> rows;
    QList<ProductOption> options;  // read for the older size groups only
    std::function<void(const QList<VariantDim>&, const QList<ProductVariant>&)> onChanged;
    QSet<QString> storedIds;  // the rows the product carried when the form opened
    bool readOnly = false;
};

struct VariantListLook {
    QString name;
    QStringList values;
    QString addHint;       // "Type them, separated by commas: S, M, L", "Add another"
    bool savable = false;  // "Save as a list", once it has values

    bool operator==(const VariantListLook&) const = default;
};

struct VariantRowLook {
    QString id;
    QString label;  // "M · Red"
    bool sold = false;

    bool operator==(const VariantRowLook&) const = default;
};

struct VariantsSectionView {
    QList<VariantListLook> lists;
    bool addListShown = false;
    QString addListText;  // "Add sizes", "Add colours", "Add another list"
    bool soldLineShown = false;
    QString soldLine;            // "3 of 4 sold"
    QList<VariantRowLook> rows;  // of the lists as they are, in their order
    bool makeBarcodesShown = false;
    QString makeBarcodesText;
    bool soldNotesShown = false;
    QList<std::pair<QString, QString>> oldGroups;  // the group's name, its note
    bool stopShown = false;

    bool operator==(const VariantsSectionView&) const = default;
};

inline bool variantHasNoBarcode(const ProductVariant& row)
{
    return !row.barcode || row.barcode->isEmpty();
}

inline VariantsSectionView variantsSectionViewOf(const VariantsSectionInputs& inputs)
{
    const QList<VariantDim>& dims = inputs.dims;
    const QList<ProductVariant>& rows = inputs.rows;
    const bool editable = !inputs.readOnly;
    VariantsSectionView view;
    for (int i = 0; i < dims.size() && i < VariantEditing::kMaxLists; ++i) {
        const VariantDim& dim = dims[i];
        view.lists.append({.name = dim.name,
                           .values = dim.values,
                           .addHint = dim.values.isEmpty() ? QStringLiteral("Type them, separated by commas: ")
                                                                 + VariantEditing::exampleValues(dim.name)
                                                           : QStringLiteral("Add another"),
                           .savable = !dim.values.isEmpty()});
    }
    view.addListShown = editable && dims.size() < VariantEditing::kMaxLists;
    const QString next = VariantEditing::nextListName(dims);
    view.addListText = next == QStringLiteral("Size")     ? QStringLiteral("Add sizes")
                       : next == QStringLiteral("Colour") ? QStringLiteral("Add colours")
                                                          : QStringLiteral("Add another list");
    const int sold = VariantEditing::soldCount(rows);
    view.soldLineShown = !rows.isEmpty();
    view.soldLine = QStringLiteral("%1 of %2 sold").arg(sold).arg(combinationsOf(dims).size());
    int withoutBarcode = 0;
    for (const ProductVariant& row : rows) {
        if (row.values.size() != dims.size())
            continue;
        view.rows.append({.id = row.id, .label = row.label(), .sold = row.active});
        if (row.active && variantHasNoBarcode(row))
            ++withoutBarcode;
    }
    view.makeBarcodesShown = editable && withoutBarcode > 0;
    view.makeBarcodesText = withoutBarcode == 1
                                ? QStringLiteral("Make a barcode for the 1 size without one")
                                : QStringLiteral("Make barcodes for the %1 sizes without one").arg(withoutBarcode);
    view.soldNotesShown = sold > 0;
    for (const QString& name : VariantEditing::oldSizeGroups(dims, rows, inputs.options))
        view.oldGroups.append(
            {name, QStringLiteral("This product also has a ") + name
                       + QStringLiteral(" option. Remove it when you are happy with the new sizes.")});
    view.stopShown = editable && sold > 0;
    return view;
}

}  // namespace brelvo
