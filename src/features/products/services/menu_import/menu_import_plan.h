#pragma once

// What saving a read menu would do, line by line: add a product, change an existing one's
// price, or leave it alone, and why. The check list shows and edits it; the save run saves its
// ticked lines. Names compare by `menuNameKey`.

#include "features/products/model/menu_file.h"
#include "features/products/model/product.h"
#include "features/products/model/product_field_changes.h"
#include "features/settings/model/category.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo::menu_import {

// Trimmed, lower case, every run of white space one blank.
QString menuNameKey(const QString& name);

enum class MenuLineStatus { add, change, same, noPrice, twice };

struct MenuLine {
    QString section;
    MenuItem item;
    MenuLineStatus status = MenuLineStatus::add;
    std::optional<Product> existing;
    bool include = false;
    // The product a save wrote for this line, as written (its option and size ids); a later
    // save updates that product as it stands, shared or not.
    std::optional<Product> saved;

    QString sellsAt() const;
    bool savable() const;
    // A new product takes `categoryId`; an existing one keeps its own.
    Product toProduct(const std::optional<QString>& categoryId) const;
    // For a line whose product is there (`existing`, or `saved` by an earlier save): the price
    // and size prices the menu gives, which are all a save changes of it.
    ProductFieldChanges fieldChanges() const;
};

struct MenuImportPlan {
    QList<MenuLine> lines;
    QHash<QString, QString> categoryIds;  // name key → id, as the site held them at the build

    static MenuImportPlan build(const MenuFile& file, const QList<Category>& categories, const QList<Product>& products);

    QList<int> toSave() const;  // indexes into `lines`
    int count(MenuLineStatus status) const;
    QStringList newCategories() const;
};

// "Regular $4.50, Large $5", "$12", "no price".
QString sellsAtOf(const MenuItem& item);
QString menuMoneyText(std::optional<double> price);

}  // namespace brelvo::menu_import
