#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// One option of a product: a single choice, a group of choices (it has `options`) or an
// amount entry.
struct ProductOption {
    QString id;
    QString name;
    std::optional<QString> webName;   // the name customers see online
    std::optional<double> price;
    int sortOrder = 0;
    QList<ProductOption> options;     // its choices
    bool showOnline = true;
    QJsonValue consumes;              // stock use, kept as stored
    bool mustChoose = false;

    bool isMultiValModifier() const { return !options.isEmpty(); }
    ProductOption copyWith(int newSortOrder) const
    {
        ProductOption copy = *this;
        copy.sortOrder = newSortOrder;
        return copy;
    }

    bool operator==(const ProductOption&) const = default;
};

}  // namespace brelvo
