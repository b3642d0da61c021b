#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// One recipe line: stock used by one unit sold.
struct Consumption {
    QString stockItemId{};
    double qtyBase = 0;     // in the stock item's base unit
    double yieldPct = 100;  // usable yield in percent

    Consumption copyWith(std::optional<double> qtyBase = {}, std::optional<double> yieldPct = {}) const;

    QJsonObject toJson() const;   // {"itemId", "qty", "yield"}
    static Consumption fromJson(const QJsonObject& json);
    static QJsonArray listToJson(const QList<Consumption>& lines);
    static QList<Consumption> listFromJson(const QJsonArray& array);
    QString toString() const;

    // Numeric comparison: a NaN never equals.
    bool operator==(const Consumption&) const = default;
};

}  // namespace brelvo
