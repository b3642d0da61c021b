#pragma once

// A read menu: the input of the model's tool "menu.write", or what an administrator pastes. The
// reader is tolerant: unreadable prices and nameless choices are left out; only a section or an
// item without a usable name is a FormatException, whose message says which.

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// In a namespace of their own: the app menu has a MenuItem too.
namespace brelvo::menu_import {

struct MenuPrice {
    QString name;
    std::optional<double> price;
    bool operator==(const MenuPrice&) const = default;
};

struct MenuSizes {
    QString name = QStringLiteral("Size");
    QList<MenuPrice> options;
    bool operator==(const MenuSizes&) const = default;
};

struct MenuChoice {
    QString name;
    std::optional<double> price;
    QList<MenuPrice> options;
    bool mustChoose = false;
    bool operator==(const MenuChoice&) const = default;
};

struct MenuItem {
    QString name;
    std::optional<QString> desc;
    std::optional<double> price;
    std::optional<MenuSizes> sizes;
    QList<MenuChoice> choices;
    std::optional<QString> unsure;

    // Every size priced when there are sizes; else the item's own price (see menuSellingPrice).
    bool hasPrice() const;
    // The lowest size price, else the item's own price.
    std::optional<double> fromPrice() const;
    bool operator==(const MenuItem&) const = default;
};

struct MenuSection {
    QString name;
    QList<MenuItem> items;
    bool operator==(const MenuSection&) const = default;
};

struct MenuFile {
    QList<MenuSection> sections;

    static MenuFile fromJson(const QJsonValue& json);
    bool operator==(const MenuFile&) const = default;
};

// A price as the menu gives it: a number, or a text read with "," as the point.
std::optional<double> menuMoney(const QJsonValue& value);
// What an item or a size sells for: a negative price is none (a choice's may take money off).
std::optional<double> menuSellingPrice(std::optional<double> price);
// Any value as trimmed text; none when null, missing or blank.
std::optional<QString> menuText(const QJsonValue& value);

}  // namespace brelvo::menu_import
