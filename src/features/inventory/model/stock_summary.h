#pragma once

// The running total of one stock item at one site: what is on hand and what it is worth. Posting
// a movement adds it here, in the cloud table and in the device's mirror alike.

#include "features/inventory/model/stock_movement.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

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
    // The summary after one movement: the same arithmetic the posting runs in the cloud table.
    StockSummary applied(const StockMovement& movement) const;

    // The unit cost of a new movement of `qtyBase`: stock going out leaves at the average cost of
    // what is on hand (negative as it may be) whenever anything is on hand; stock coming in, or any
    // movement when nothing is on hand, at the average only when the value is positive, else at
    // the fallback, else 0.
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
