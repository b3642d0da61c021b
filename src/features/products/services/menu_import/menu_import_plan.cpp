/*
 * Compares a read menu with the catalogue and works out what a save would write. `build` turns
 * every menu item into a line with a status, a tick and the product of the same name, if there is
 * one. `toSave` narrows the lines to those ticked and savable, and `newCategories` looks at that
 * same choice. For a chosen line, `toProduct` makes the whole product, while `fieldChanges` gives
 * just the prices for a product already there. Names are matched through `menuNameKey` on both
 * sides, so a key made any other way could miss.
 */
#include "features/products/services/menu_import/menu_import_plan.h"

#include "utils/id_gen.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace brelvo::menu_import {

namespace {

// Half a cent of slack absorbs floating-point noise: 4.50 and 4.504 are close, 4.50 and 4.51 are
// not. A missing price is close to nothing, not even to another missing price.
bool menuPricesClose(std::optional<double> a, std::optional<double> b)
{
    return a && b && std::abs(*a - *b) < 0.005;
}

// None means the item has no sizes or none by that name, which callers take as "the menu says
// nothing about this size". If two sizes share a key, the first one counts.
std::optional<double> menuSizePrice(const MenuItem& item, const QString& value)
{
    if (!item.sizes)
        return std::nullopt;
    const QString key = menuNameKey(value);
    for (const MenuPrice& size : item.sizes->options)
        if (menuNameKey(size.name) == key)
            return menuSellingPrice(size.price);
    return std::nullopt;
}

// The price check comes first, so an item without a price is `noPrice` whether or not the
// catalogue holds the product.
MenuLineStatus menuStatusOf(const MenuItem& item, const std::optional<Product>& product)
{
    if (!item.hasPrice())
        return MenuLineStatus::noPrice;
    if (!product)
        return MenuLineStatus::add;
    // Unless both sides have sizes, there is a single price to compare.
    if (!item.sizes || product->variants.isEmpty())
        return menuPricesClose(product->price, item.fromPrice()) ? MenuLineStatus::same : MenuLineStatus::change;
    // Variants pair with menu sizes by name, and one the menu doesn't name is passed over. If the
    // menu sells Large at 5 and the product's Large is 5.50, the line is a change; a Small found
    // only on the product has no effect.
    for (const ProductVariant& variant : product->variants) {
        const std::optional<double> sized =
            menuSizePrice(item, variant.values.isEmpty() ? QString() : variant.values.first());
        if (sized && !menuPricesClose(sized, variant.price))
            return MenuLineStatus::change;
    }
    return MenuLineStatus::same;
}

// A choice without options is a single add-on and carries its own price. One with options becomes
// a group whose children carry the prices, and a child with no printed price adds 0.
ProductOption menuOptionOf(const MenuChoice& choice, int order)
{
    ProductOption option;
    option.id = idGen8();
    option.name = choice.name;
    option.sortOrder = order;
    option.showOnline = true;
    if (choice.options.isEmpty()) {
        option.price = choice.price;
        return option;
    }
    option.mustChoose = choice.mustChoose;
    for (int j = 0; j < choice.options.size(); ++j) {
        ProductOption child;
        child.id = idGen8();
        child.name = choice.options[j].name;
        child.price = choice.options[j].price.value_or(0.0);
        child.sortOrder = j;
        child.showOnline = true;
        option.options.append(child);
    }
    return option;
}

}  // namespace

QString menuNameKey(const QString& name)
{
    return name.simplified().toLower();
}

QString menuMoneyText(std::optional<double> price)
{
    if (!price)
        return QStringLiteral("no price");
    // Rounding to whole cents comes first, so the test for a whole dollar isn't upset by
    // fractions: 4.999 becomes 500 cents and shows as "$5", 4.5 becomes 450 and shows as "$4.50".
    const double cents = std::round(*price * 100);
    if (std::fmod(cents, 100) == 0)
        return QStringLiteral("$") + QString::number(cents / 100, 'f', 0);
    return QStringLiteral("$") + QString::number(cents / 100, 'f', 2);
}

QString sellsAtOf(const MenuItem& item)
{
    if (item.sizes && !item.sizes->options.isEmpty()) {
        QStringList parts;
        for (const MenuPrice& size : item.sizes->options)
            parts.append(size.name + QLatin1Char(' ') + menuMoneyText(menuSellingPrice(size.price)));
        return parts.join(QStringLiteral(", "));
    }
    return menuMoneyText(menuSellingPrice(item.price));
}

QString MenuLine::sellsAt() const
{
    return sellsAtOf(item);
}

// `noPrice` is let through because the status is set once, at the build: a line given a price
// afterwards still has it, and `hasPrice` then decides. Lines marked `same` or `twice` don't save
// even when ticked.
bool MenuLine::savable() const
{
    return item.hasPrice() &&
           (status == MenuLineStatus::add || status == MenuLineStatus::change || status == MenuLineStatus::noPrice);
}

// Needs `existing` or `saved`; with neither, `value()` throws.
ProductFieldChanges MenuLine::fieldChanges() const
{
    const Product& product = existing ? *existing : saved.value();
    ProductFieldChanges changes{.price = item.fromPrice()};
    // The first value names a variant only when there is a single dimension. With size and colour,
    // several variants would share one size name, so their prices are left alone.
    if (item.sizes && product.variantDims.size() == 1) {
        for (const ProductVariant& variant : product.variants) {
            const std::optional<double> sized =
                menuSizePrice(item, variant.values.isEmpty() ? QString() : variant.values.first());
            if (sized)
                changes.variantPrices.insert(variant.id, *sized);
        }
    }
    return changes;
}

// The new-product path draws fresh ids on each call, so a caller must keep the product it wrote
// rather than call again to get it back.
Product MenuLine::toProduct(const std::optional<QString>& categoryId) const
{
    if (existing)
        return fieldChanges().appliedTo(*existing, QString());
    Product product;
    product.id = idGen14();
    product.name = item.name;
    product.description = item.desc;
    product.categoryId = categoryId;
    product.price = item.fromPrice();
    for (int i = 0; i < item.choices.size(); ++i)
        product.options.append(menuOptionOf(item.choices[i], i));
    if (item.sizes) {
        VariantDim dim{item.sizes->name, {}};
        for (const MenuPrice& size : item.sizes->options) {
            dim.values.append(size.name);
            ProductVariant variant;
            variant.id = QStringLiteral("v") + idGen8();
            // One value for the one dimension appended below. This size name is what
            // `menuSizePrice` matches on a later save.
            variant.values = {size.name};
            variant.price = menuSellingPrice(size.price);
            variant.active = true;
            product.variants.append(variant);
        }
        product.variantDims.append(dim);
    }
    return product;
}

MenuImportPlan MenuImportPlan::build(const MenuFile& file, const QList<Category>& categories,
                                     const QList<Product>& products)
{
    MenuImportPlan plan;
    // When two products share a name key, the later one in the list replaces the earlier.
    QHash<QString, Product> byName;
    for (const Product& product : products)
        byName.insert(menuNameKey(product.name), product);
    QSet<QString> met;
    for (const MenuSection& section : file.sections) {
        for (const MenuItem& item : section.items) {
            const QString key = menuNameKey(item.name);
            MenuLine line;
            line.section = section.name;
            line.item = item;
            if (byName.contains(key))
                line.existing = byName.value(key);
            // Only the first line of a name gets a real status; repeats become `twice` and start
            // unticked, so one name isn't saved two times.
            line.status = met.contains(key) ? MenuLineStatus::twice : menuStatusOf(item, line.existing);
            line.include = line.status == MenuLineStatus::add || line.status == MenuLineStatus::change;
            met.insert(key);
            plan.lines.append(line);
        }
    }
    for (const Category& category : categories)
        plan.categoryIds.insert(menuNameKey(category.name), category.id);
    return plan;
}

QList<int> MenuImportPlan::toSave() const
{
    QList<int> indexes;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].include && lines[i].savable())
            indexes.append(i);
    return indexes;
}

int MenuImportPlan::count(MenuLineStatus status) const
{
    int n = 0;
    for (const MenuLine& line : lines)
        n += line.status == status ? 1 : 0;
    return n;
}

// Only sections of lines that will be saved count, so unticking a section's last line drops its
// category too. Each name is listed once, spelled as first met.
QStringList MenuImportPlan::newCategories() const
{
    QStringList names;
    QSet<QString> met;
    for (const int index : toSave()) {
        const QString key = menuNameKey(lines[index].section);
        if (categoryIds.contains(key) || met.contains(key))
            continue;
        met.insert(key);
        names.append(lines[index].section);
    }
    return names;
}

}  // namespace brelvo::menu_import
