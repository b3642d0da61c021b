/*
 * Keeps a stock total as plain sums: a movement is folded into a copy, and the summary it started
 * from stays as it was. Price a movement first with `movementCost`, from the total before it, then
 * add it with `applied`; the average is the value divided by what is on hand. Stock leaving at
 * that average takes its share of the value along, so the average of the rest holds.
 */
#include "features/inventory/model/stock_summary.h"

#include "utils/json_fields.h"

namespace brelvo {

StockSummary StockSummary::empty(const QString& siteId, const QString& itemId)
{
    StockSummary summary;
    summary.siteId = siteId;
    summary.itemId = itemId;
    return summary;
}

StockSummary StockSummary::applied(const StockMovement& movement) const
{
    StockSummary next = *this;
    // Both sums are signed: with 10 on hand worth 20, taking out 4 at 2 each leaves 6 worth 12.
    next.onHand = onHand + movement.qtyBase;
    next.costValue = costValue + movement.qtyBase * movement.unitCost;
    next.lastMoveAt = movement.ts;
    if (movement.type == StockMovementType::counted)
        next.lastCountAt = movement.ts;
    if (movement.type == StockMovementType::sold)
        next.lastSaleAt = movement.ts;
    return next;
}

double StockSummary::movementCost(const std::optional<StockSummary>& summary, std::optional<double> fallback,
                                  double qtyBase)
{
    // A residue left by a sell-out is nothing on hand: dividing by it gives any cost at all.
    if (summary && qtyBase < 0 && isAboveZero(summary->onHand))
        return summary->costValue / summary->onHand;
    // Reached by stock coming in, and by stock going out when nothing is on hand. With 5 on hand
    // worth -10, a sale leaves at -2 each, but a delivery takes the fallback.
    if (summary && isAboveZero(summary->onHand) && isAboveZero(summary->costValue))
        return summary->costValue / summary->onHand;
    return fallback.value_or(0);
}

QString StockSummary::sk(const QString& siteId, const QString& itemId)
{
    return skPrefix(siteId) + itemId;
}

QString StockSummary::skPrefix(const QString& siteId)
{
    // The closing "#" keeps a search by prefix for site "s1" from also finding "s12".
    return QStringLiteral("STOCK#") + siteId + QLatin1Char('#');
}

QJsonObject StockSummary::toJson() const
{
    QJsonObject json{{"siteId", siteId},       {"itemId", itemId},   {"onHand", onHand},
                     {"costValue", costValue}, {"onOrder", onOrder}, {"inTransit", inTransit}};
    insertSet(json, "lastMoveAt", lastMoveAt);
    insertSet(json, "lastCountAt", lastCountAt);
    insertSet(json, "lastSaleAt", lastSaleAt);
    insertSet(json, "vel7", vel7);
    insertSet(json, "vel28", vel28);
    insertSet(json, "velLy", velLy);
    return json;
}

StockSummary StockSummary::fromJson(const QJsonObject& json)
{
    // A text stored in "onHand" thus gives 0, and one in "vel7" gives none.
    const JsonFields fields(json, FieldRules{.mistyped = Mistyped::readsAsAbsent});
    StockSummary summary;
    summary.siteId = fields.valueOr<QString>("siteId", {});
    summary.itemId = fields.valueOr<QString>("itemId", {});
    summary.onHand = fields.valueOr<double>("onHand", 0);
    summary.costValue = fields.valueOr<double>("costValue", 0);
    summary.onOrder = fields.valueOr<double>("onOrder", 0);
    summary.inTransit = fields.valueOr<double>("inTransit", 0);
    summary.lastMoveAt = fields.optional<QString>("lastMoveAt");
    summary.lastCountAt = fields.optional<QString>("lastCountAt");
    summary.lastSaleAt = fields.optional<QString>("lastSaleAt");
    summary.vel7 = fields.optional<double>("vel7");
    summary.vel28 = fields.optional<double>("vel28");
    summary.velLy = fields.optional<double>("velLy");
    return summary;
}

}  // namespace brelvo
