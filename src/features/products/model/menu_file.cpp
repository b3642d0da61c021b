/*
 * Turns the parsed JSON of a menu into plain structs and works out what an item sells for.
 * MenuFile::fromJson walks the sections, menuItemOf builds an item and menuPricesOf its price
 * lists, while menuText and menuMoney read the single values. An exception ends the whole read, so
 * no partly read menu is returned. Prices are stored as read, negative ones too, and are judged
 * later, when hasPrice or fromPrice asks menuSellingPrice.
 */
#include "features/products/model/menu_file.h"

#include "exceptions/format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace brelvo::menu_import {

namespace {

// Anything but an array reads as an empty list. An entry with a name but no readable price is kept
// without one, and such a size makes hasPrice false for its item.
QList<MenuPrice> menuPricesOf(const QJsonValue& value)
{
    QList<MenuPrice> prices;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            continue;
        const std::optional<QString> name = menuText(element.toObject().value(QStringLiteral("name")));
        if (name)
            prices.append({*name, menuMoney(element.toObject().value(QStringLiteral("price")))});
    }
    return prices;
}

// m counts from 1 and serves the messages alone, as in "Drinks, item 2 has no name". The arg call
// binds to the literal before the section is joined on, so a "%1" in a section's name stays as it
// is.
MenuItem menuItemOf(const QJsonValue& value, const QString& section, int m)
{
    if (!value.isObject())
        throw FormatException(section + QStringLiteral(", item %1 is not an object").arg(m));
    const QJsonObject json = value.toObject();
    MenuItem item;
    const std::optional<QString> name = menuText(json.value(QStringLiteral("name")));
    if (!name)
        throw FormatException(section + QStringLiteral(", item %1 has no name").arg(m));
    item.name = *name;
    item.desc = menuText(json.value(QStringLiteral("desc")));
    item.price = menuMoney(json.value(QStringLiteral("price")));
    item.unsure = menuText(json.value(QStringLiteral("unsure")));
    // An object without options still gives sizes, with an empty list; hasPrice and fromPrice then
    // go by the item's own price.
    if (const QJsonValue sizes = json.value(QStringLiteral("sizes")); sizes.isObject()) {
        MenuSizes read;
        read.name = menuText(sizes.toObject().value(QStringLiteral("name"))).value_or(QStringLiteral("Size"));
        read.options = menuPricesOf(sizes.toObject().value(QStringLiteral("options")));
        item.sizes = read;
    }
    for (const QJsonValue& element : json.value(QStringLiteral("choices")).toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject choice = element.toObject();
        const std::optional<QString> choiceName = menuText(choice.value(QStringLiteral("name")));
        if (!choiceName)
            continue;
        // Only a JSON true sets mustChoose: the text "true" or the number 1 leaves it false.
        item.choices.append({.name = *choiceName,
                             .price = menuMoney(choice.value(QStringLiteral("price"))),
                             .options = menuPricesOf(choice.value(QStringLiteral("options"))),
                             .mustChoose = choice.value(QStringLiteral("mustChoose")) == QJsonValue(true)});
    }
    return item;
}

}  // namespace

std::optional<double> menuMoney(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    // "€ 4,50" is kept as "4.50", and "free" as an empty text, which the pattern refuses.
    QString kept;
    for (const QChar c : value.toString())
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-')
            kept.append(c == u',' ? QChar(u'.') : c);
    // A minus may only lead and one point is allowed, so "10-12" gives no price, nor does
    // "1.234,50", kept as "1.234.50".
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(kept).hasMatch())
        return std::nullopt;
    return kept.toDouble();
}

std::optional<QString> menuText(const QJsonValue& value)
{
    QString text;
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        text = value.toString();
        break;
    case QJsonValue::Bool:
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QJsonValue::Double:
        // A QJsonDocument holds an array or an object, so the number is written as "[4.5]" and the
        // brackets are cut off.
        text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        break;
    case QJsonValue::Array:
        text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Object:
        text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        break;
    }
    text = text.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Zero is a price: 0 stays 0, while -2 becomes none.
std::optional<double> menuSellingPrice(std::optional<double> price)
{
    return price && *price >= 0 ? price : std::nullopt;
}

bool MenuItem::hasPrice() const
{
    // all_of is true for an empty list, so without the isEmpty check an item with no size options
    // would count as priced.
    if (sizes && !sizes->options.isEmpty())
        return std::all_of(sizes->options.cbegin(), sizes->options.cend(),
                           [](const MenuPrice& size) { return menuSellingPrice(size.price).has_value(); });
    return menuSellingPrice(price).has_value();
}

// Sizes without a selling price are skipped here, though one of them makes hasPrice false: sizes
// at none, 6 and 4.5 give 4.5.
std::optional<double> MenuItem::fromPrice() const
{
    std::optional<double> lowest;
    if (sizes)
        for (const MenuPrice& size : sizes->options)
            if (const std::optional<double> selling = menuSellingPrice(size.price); selling && (!lowest || *selling < *lowest))
                lowest = selling;
    return lowest ? lowest : menuSellingPrice(price);
}

MenuFile MenuFile::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        throw FormatException(QStringLiteral("A menu file is a JSON object"));
    const QJsonValue sections = json.toObject().value(QStringLiteral("sections"));
    if (!sections.isArray())
        throw FormatException(QStringLiteral("The menu file needs a \"sections\" list"));
    MenuFile file;
    int n = 0;
    for (const QJsonValue& element : sections.toArray()) {
        ++n;
        if (!element.isObject())
            throw FormatException(QStringLiteral("Section %1 is not an object").arg(n));
        const QJsonObject json = element.toObject();
        const std::optional<QString> name = menuText(json.value(QStringLiteral("name")));
        if (!name)
            throw FormatException(QStringLiteral("Section %1 has no name").arg(n));
        MenuSection section{*name, {}};
        int m = 0;
        // Missing items leave the section empty but kept.
        for (const QJsonValue& item : json.value(QStringLiteral("items")).toArray())
            section.items.append(menuItemOf(item, *name, ++m));
        file.sections.append(section);
    }
    return file;
}

}  // namespace brelvo::menu_import
