/*
 * Brings two sources into one report row: `fromMap` reads a stored row, and `fromEntry` sums the
 * movements of one wastage. For a recipe the movements are of its ingredients, so the product and
 * its quantity come from the ref line, which `lineQuantity` formats and `parseLine` takes apart.
 * The cost comes from the movements in either case.
 */
#include "features/inventory/model/wastage_log.h"

#include "exceptions/format_exception.h"

#include <cmath>

namespace brelvo {

namespace {

QString requiredText(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    // A missing key and a value that is not text both throw; an empty text passes.
    if (!value.isString())
        throw FormatException(QStringLiteral("Wastage row without \"%1\"").arg(key));
    return value.toString();
}

}  // namespace

QJsonObject WastageLog::toMap() const
{
    QJsonObject map{{"id", id},           {"siteId", siteId},       {"prodId", prodId},
                    {"prodName", productName}, {"qty", quantity},   {"costPrice", costPrice},
                    {"totCost", totalCost},    {"reason", dbName(reason)}, {"ts", ts}};
    if (catId)
        map.insert("catId", *catId);
    if (user)
        map.insert("user", *user);
    return map;
}

WastageLog WastageLog::fromMap(const QJsonObject& map)
{
    WastageLog log;
    log.id = requiredText(map, "id");
    log.siteId = requiredText(map, "siteId");
    log.prodId = requiredText(map, "prodId");
    log.productName = requiredText(map, "prodName");
    // An unknown name becomes `other`, but a missing reason still throws.
    log.reason = MovementReasons::fromDbName(requiredText(map, "reason")).value_or(MovementReason::other);
    log.ts = requiredText(map, "ts");
    if (map.value("catId").isString())
        log.catId = map.value("catId").toString();
    if (map.value("user").isString())
        log.user = map.value("user").toString();
    // Numbers are read leniently, unlike the texts above: a missing one, or a number stored as
    // text, gives 0.
    log.quantity = map.value("qty").toDouble(0);
    log.costPrice = map.value("costPrice").toDouble(0);
    log.totalCost = map.value("totCost").toDouble(0);
    return log;
}

QString WastageLog::toString() const
{
    return QStringLiteral("WastageLog(id: ") + id + QStringLiteral(", productName: ") + productName
           + QStringLiteral(", quantity: ") + QString::number(quantity) + QStringLiteral(", totalCost: ")
           + QString::number(totalCost) + QStringLiteral(", reason: ") + label(reason) + QLatin1Char(')');
}

QString WastageLog::lineQuantity(double qty)
{
    // Three decimals are always written, so there is a point to stop at: 2.5 goes from "2.500" to
    // "2.5", and 10 from "10.000" to "10", keeping its own zero. Below half a thousandth the text
    // is "0".
    QString text = QString::number(qty, 'f', 3);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

std::optional<std::pair<QString, double>> WastageLog::parseLine(const std::optional<StockMovementRef>& ref)
{
    if (!ref || ref->kind != QLatin1String("wastage") || !ref->line)
        return std::nullopt;
    const QString& line = *ref->line;
    // The last colon divides, so an id may hold colons itself: "a:b:2" gives "a:b" and 2. A result
    // below 1 means no colon or no id before it.
    const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
    if (colon < 1)
        return std::nullopt;
    bool ok = false;
    const double qty = line.mid(colon + 1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return std::pair<QString, double>{line.left(colon), qty};
}

WastageLog WastageLog::fromEntry(const QList<StockMovement>& movements, const std::optional<StockItem>& item,
                                 const std::optional<Product>& product)
{
    // The list must not be empty. Site, reason, user and time are taken from the first movement
    // for the whole entry.
    const StockMovement& first = movements.front();
    const std::optional<std::pair<QString, double>> parsed = parseLine(first.ref);
    WastageLog log;
    log.id = first.ref ? first.ref->id : first.movementId;
    log.siteId = first.siteId;
    log.prodId = parsed ? parsed->first : first.itemId;
    double moved = 0;
    for (const StockMovement& movement : movements) {
        // Wasted stock moves with a negative sign, so sizes are summed. For "p1:2.5" with
        // ingredients -0.5 at 4 and -2 at 1, the total is 4 and the cost per product 1.6.
        log.totalCost += std::abs(movement.qtyBase) * movement.unitCost;
        moved += std::abs(movement.qtyBase);
    }
    log.quantity = parsed ? parsed->second : moved;
    // A ref line may hold a quantity of 0; the total cost is then kept and the unit cost is 0.
    log.costPrice = log.quantity == 0 ? 0 : log.totalCost / log.quantity;
    // The product gives the name if a ref line was read or it is the moved item itself; otherwise
    // the stock item's name goes first. A parsed id is not compared with `product`, so the caller
    // must pass the matching one.
    if (product && (parsed || product->id == first.itemId))
        log.productName = product->name;
    else if (item)
        log.productName = item->name;
    else
        log.productName = product ? product->name : log.prodId;
    if (product)
        log.catId = product->categoryId;
    log.reason = MovementReasons::fromDbName(first.reason).value_or(MovementReason::other);
    log.user = first.userId;
    log.ts = first.ts;
    return log;
}

}  // namespace brelvo
