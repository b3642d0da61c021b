#pragma once

// The units a stock quantity or cost is typed in, and the text forms typed numbers are given back
// in, for the stock screens and the sums behind them.

#include "features/inventory/model/stock_item.h"

#include <QDate>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// One unit a quantity can be typed in: what it shows, how many base units one of it holds and
// the outer it stands for. Equal by value (the outer by its name), so a list rebuilt on every
// redraw still knows the chosen one.
struct QuantityUnit {
    QString label;
    double factor = 1;
    std::optional<StockPack> pack;

    bool operator==(const QuantityUnit& other) const
    {
        const std::optional<QString> mine = pack ? std::optional<QString>(pack->name) : std::nullopt;
        const std::optional<QString> theirs = other.pack ? std::optional<QString>(other.pack->name) : std::nullopt;
        return label == other.label && factor == other.factor && mine == theirs;
    }
};

inline size_t qHash(const QuantityUnit& unit, size_t seed = 0)
{
    return qHashMulti(seed, unit.label, unit.factor, unit.pack ? unit.pack->name : QString(), unit.pack.has_value());
}

// The base unit, the display unit when it is kg or l, then each outer with a size.
inline QList<QuantityUnit> quantityUnitsFor(const StockItem& item)
{
    QList<QuantityUnit> units{{label(item.baseUnit), 1, std::nullopt}};
    if (item.displayUnit && DisplayUnits::factor(*item.displayUnit) != 1)
        units.append({label(*item.displayUnit), 1000, std::nullopt});
    for (const StockPack& pack : item.packs)
        if (pack.qtyBase > 0)
            units.append({pack.name, pack.qtyBase, pack});
    return units;
}

// A number with `places` decimals at most, no trailing zeros or point.
inline QString trimmedDecimal(double value, int places)
{
    QString text = QString::number(value, 'f', places);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// A number as a quantity is typed back: three decimals at most, no trailing zeros or point.
inline QString quantityText(double value)
{
    return trimmedDecimal(value, 3);
}

// A unit cost as text: six decimals at most, trailing zeros dropped, at least two kept
// (4 gives "4.00", 4.5 "4.50", 4.125 "4.125").
inline QString formatUnitCost(double amount)
{
    QString text = QString::number(amount, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text + QStringLiteral(".00");
    while (text.size() - point - 1 < 2)
        text.append(QLatin1Char('0'));
    return text;
}

inline QString bestBeforeValue(const QDate& day)  // stored: "2025-03-07"
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A batch number and a best-before date as a delivery line or a batch has them; none when both
// are blank.
inline std::optional<StockLot> lotFrom(const QString& code, const std::optional<QDate>& bestBefore)
{
    const QString trimmed = code.trimmed();
    const bool dated = bestBefore && bestBefore->isValid();
    if (trimmed.isEmpty() && !dated)
        return std::nullopt;
    return StockLot{.code = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed),
                    .expiry = dated ? std::optional<QString>(bestBeforeValue(*bestBefore)) : std::nullopt};
}

}  // namespace brelvo
