#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace brelvo {

// A stock item's settings at one site.
struct StockSiteSettings {
    std::optional<double> reorder;   // the reorder point

    bool operator==(const StockSiteSettings&) const = default;
};

// What the shop keeps in stock, counted in its base unit.
struct StockItem {
    QString id;
    QString baseUnit;                   // "g", "ml" or a counted unit
    std::optional<QString> displayUnit;
    QMap<QString, StockSiteSettings> sites;

    const StockSiteSettings* settingsFor(const QString& siteId) const
    {
        const auto found = sites.constFind(siteId);
        return found == sites.constEnd() ? nullptr : &*found;
    }

    bool operator==(const StockItem&) const = default;
};

// The stock of one item at one site.
struct StockSummary {
    QString itemId;
    QString siteId;
    double onHand = 0;

    bool operator==(const StockSummary&) const = default;
};

namespace Units {
// The quantity in the display unit (kilograms and litres as thousandths of grams and
// millilitres), at most three decimals without trailing zeros, then a blank and the unit; the
// number alone for counted items.
QString format(const QString& baseUnit, double quantity, const std::optional<QString>& display = std::nullopt);
}  // namespace Units

}  // namespace brelvo
