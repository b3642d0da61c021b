#pragma once

// The running total of one stock item at one site: what is on hand and what it is worth. Posting
// a movement adds it here, in the cloud table and in the device's mirror alike.

#include "features/inventory/model/stock_movement.h"

#include <QJsonObject>
#include <QString>

#include <cmath>
#include <optional>

namespace brelvo {

// Quantities nearer each other than this are the same amount of stock. Sums of decimals (the
// cloud's ADD, a recipe's yield) leave residues below it, so a sell-out reads as nothing on hand.
inline constexpr double kStockTolerance = 1e-9;
inline bool isNoStock(double qty)
{
    return std::abs(qty) < kStockTolerance;
}
inline bool isAboveZero(double qty)
{
    return qty >= kStockTolerance;
}
inline bool isBelowZero(double qty)
{
    return qty <= -kStockTolerance;
}

struct StockSummary {
    QString siteId{};
    QString itemId{};
    double onHand = 0;     // base units; negative when more was sold than counted in
    double costValue = 0;  // the sum of quantity times unit cost of every movement posted
    // Filled by the cloud's own process and carried unchanged, as are the sales figures.
    double onOrder = 0;
    double inTransit = 0;
    std::optional<QString> lastMoveAt{};
    std::optional<QString> lastCountAt{};
    std::optional<QString> lastSaleAt{};
    std::optional<double> vel7{};  // base units sold over the last 7 days
    std::optional<double> vel28{};
    std::optional<double> velLy{};  // the comparable figure of last year

    static StockSummary empty(const QString& siteId, const QString& itemId);
    // On hand as staff read it: a residue within the tolerance of zero is nothing.
    double held() const { return isNoStock(onHand) ? 0 : onHand; }
    static double heldOf(const std::optional<StockSummary>& summary) { return summary ? summary->held() : 0; }
    // The summary after one movement: the same arithmetic the posting runs in the cloud table.
    StockSummary applied(const StockMovement& movement) const;

    // The unit cost of a new movement of `qtyBase`: stock going out leaves at the average cost of
    // what is on hand (negative as it may be) whenever anything is on hand; stock coming in, or any
    // movement when nothing is on hand, at the average only when the value is positive, else at
    // the fallback, else 0. On hand or a value within the tolerance of zero counts as none.
    static double movementCost(const std::optional<StockSummary>& summary, std::optional<double> fallback,
                               double qtyBase);

    // "STOCK#" + site id + "#" + item id, under the account's partition.
    static QString sk(const QString& siteId, const QString& itemId);
    static QString skPrefix(const QString& siteId);

    QJsonObject toJson() const;
    static StockSummary fromJson(const QJsonObject& json);

    bool operator==(const StockSummary&) const = default;
};

}  // namespace brelvo
