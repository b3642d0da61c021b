/*
 * Records wasted stock as ledger movements and rebuilds readable logs from them. Submitting works
 * out which stock items an act uses, prices them, and queues one negative movement per item, tied
 * together by a shared wastage id in the movement's reference. Reading goes the other way:
 * movements are grouped by that id, joined to their product and item, and merged with rows from
 * the older storage. The reference's line text is written by submitWastage and parsed by
 * fetchWastageLogs, so its format has to stay the same on both sides.
 */
#include "features/inventory/services/stock/wastage_service.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/inventory/services/costing/recipe_resolver.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/id_gen.h"
#include "utils/logging_providers.h"

#include <algorithm>

namespace brelvo {

// Scaling keeps the lines' cost proportions while making the sum of qty * unitCost equal the
// custom total. Lines of 2 at 3 and 1 at 4 cost 10; with a custom total of 20 the factor is 2,
// giving 6 and 8, and 2 * 6 + 1 * 8 = 20.
QList<double> WastageService::unitCostsFor(const QList<Line>& lines, std::optional<double> customTotalCost)
{
    QList<double> costs;
    for (const Line& line : lines)
        costs.append(line.unitCost);
    if (!customTotalCost)
        return costs;
    double base = 0;
    double total = 0;
    for (const Line& line : lines) {
        base += line.qty * line.unitCost;
        total += line.qty;
    }
    for (double& cost : costs) {
        // The known costs must add up to more than zero to be scaled. Otherwise the money is
        // shared evenly by quantity: a total of 10 over quantities 2 and 3 makes each unit cost 2.
        // Without any quantity there is nothing to divide by, and the cost is 0.
        if (base > 0)
            cost *= *customTotalCost / base;
        else if (total > 0)
            cost = *customTotalCost / total;
        else
            cost = 0;
    }
    return costs;
}

QString WastageService::newWastageId() const
{
    return timeOrderedId(m_container.read(clockProvider));
}

QCoro::Task<WastageLog> WastageService::submitWastage(StockItem item, MovementReason reason, double qty,
                                                      std::optional<double> customTotalCost,
                                                      std::optional<Product> product, std::optional<QString> givenId)
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        throw AppException(QStringLiteral("No site selected"));
    const std::optional<QString> userId = m_container.read(currentUserIdProvider);
    const Clock& clock = m_container.read(clockProvider);
    // The one id serves all movements of this act, so it is settled before anything is recorded.
    const QString wastageId = givenId ? *givenId : newWastageId();

    // Only a product with a real recipe is broken down into ingredients. For the rest, including a
    // product that isSelfLine accepts, qty is taken straight from the item.
    const bool recipe = product && !product->consumes.isEmpty() && !RecipeResolver::isSelfLine(*product);
    StockUse used;
    if (recipe) {
        CartItem line;
        line.productId = product->id;
        line.quantity = qty;
        used = RecipeResolver::resolveLine(line, *product);
        // Without this check an act whose recipe resolves to nothing would return a log with no
        // movement behind it.
        if (used.isEmpty())
            throw AppException(QStringLiteral("Nothing in this product's recipe is kept as stock"));
    } else {
        used.add(item.id, qty);
    }

    StockItemsCachedRepository& items = m_container.read(stockItemsCachedRepositoryProvider);
    StockSummariesRepository& summaries = m_container.read(stockSummariesRepositoryProvider);
    ProductCostService& costs = m_container.read(productCostServiceProvider);
    QList<Line> lines;
    // Pricing is finished for all lines before the first one is recorded, because the spread of a
    // custom total needs the sum over all of them, and a failed lookup here then leaves nothing
    // half written.
    for (const auto& [itemId, amount] : used.entries()) {
        // The caller's own copy of the item is used where the ids match, which saves a fetch. An
        // ingredient that can't be found still gets a line, but as untracked.
        const std::optional<StockItem> stockItem = itemId == item.id ? std::optional<StockItem>(item)
                                                                     : co_await items.fetchOne(itemId);
        const std::optional<StockSummary> summary = co_await summaries.fetchOne(itemId);
        const double answer = co_await costs.unitCostOf(itemId, stockItem, product);
        // The amount is negated because the cost is asked for a movement that takes stock away.
        lines.append(Line{itemId, amount, stockItem && stockItem->trackedAt(*siteId),
                          StockSummary::movementCost(summary, answer, -amount)});
    }
    const QList<double> unitCosts = unitCostsFor(lines, customTotalCost);

    StockMovementSyncRepository& outbox = m_container.read(stockMovementSyncRepositoryProvider);
    // Keeps the product and the quantity wasted, which the ingredient movements alone don't show.
    // It is left empty for a plain item, and the reader then falls back on the item's id.
    const std::optional<QString> refLine =
        recipe ? std::optional<QString>(product->id + QLatin1Char(':') + WastageLog::lineQuantity(qty)) : std::nullopt;
    QList<StockMovement> movements;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& line = lines.at(i);
        // A recipe writes several movements, so the item id is appended to keep their ids apart.
        // They depend only on the wastage id and the item, so a retry with the same wastage id
        // produces the same ones.
        const QString id = recipe ? wastageId + QLatin1Char('#') + line.itemId : wastageId;
        StockMovement movement = StockMovement::create(
            id, *siteId, line.itemId, StockMovementType::wasted, -line.qty, unitCosts.at(i),
            StockMovementRef{QStringLiteral("wastage"), wastageId, refLine}, clock.now(),
            {.reason = dbName(reason), .userId = userId});
        // Lines are recorded one after another, so a failure part way leaves the earlier ones in
        // the queue; the repeatable ids above are what let a retry cover them again.
        co_await outbox.record(movement, line.tracked);
        movements.append(std::move(movement));
    }
    co_return WastageLog::fromEntry(movements, item, product);
}

std::unique_ptr<WastageRepository> makeWastageRepository(Ref& ref)
{
    // The value is not used. Watching it is what ties the repository's lifetime to the site.
    ref.watch(currentSiteIdProvider);
    return std::make_unique<WastageRepository>(ref.container());
}

QCoro::Task<QList<WastageLog>> wastageLogs(Ref& ref, const WastageWindow& window)
{
    WastageRepository& repository = ref.watch(wastageRepositoryProvider);
    co_return co_await repository.fetchWastageLogs(window.from, window.to);
}

// The sort key starts with a UTC time in a fixed-width format, so comparing keys as text follows
// time order. Both bounds are converted to UTC for that reason, and BETWEEN includes them both.
QCoro::Task<QList<WastageLog>> WastageRepository::fetchLegacyRows(QString siteId, QDateTime from, QDateTime to)
{
    DecimalDocumentClient& client = m_container.read(documentClientProvider);
    const QString table = m_container.read(dynamoServiceProvider).tableName();
    const QString prefix = QStringLiteral("WASTAGE#");
    DocumentQuery query{
        .expressionAttributeValues = {{":pk", QStringLiteral("SITE#") + siteId},
                                      {":start", prefix + from.toUTC().toString(Qt::ISODateWithMs)},
                                      {":end", prefix + to.toUTC().toString(Qt::ISODateWithMs)}},
        .keyConditionExpression = QStringLiteral("pk = :pk AND sk BETWEEN :start AND :end"),
        .tableName = table};
    QList<WastageLog> logs;
    do {
        const DocumentQueryPage page = co_await client.query(query);
        for (const QJsonObject& row : page.items) {
            try {
                logs.append(WastageLog::fromMap(row));
            } catch (const FormatException&) {
                // Nothing ever rewrites such a row: one of them must not hide the window's others.
                m_container.read(debugLoggerProvider)
                    .log(QStringLiteral("Inventory"), QStringLiteral("legacy wastage row skipped"),
                         QJsonObject{{"sk", row.value("sk")}});
            }
        }
        // A page can be empty and still have a key to continue from, so the loop ends on the
        // missing key and not on missing rows.
        query.exclusiveStartKey = page.lastEvaluatedKey;
    } while (!query.exclusiveStartKey.isEmpty());
    co_return logs;
}

QCoro::Task<QList<WastageLog>> WastageRepository::fetchWastageLogs(QDateTime from, QDateTime to)
{
    // Unlike submitting, reading without a site is no error and gives an empty report.
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return {};
    const QList<WastageLog> legacy = co_await fetchLegacyRows(*siteId, from, to);
    const QList<StockMovement> window =
        co_await m_container.read(stockLedgerRepositoryProvider).fetchWindow(*siteId, from, to);
    QStringList keys;
    QHash<QString, QList<StockMovement>> groups;
    for (const StockMovement& movement : window) {
        if (movement.type != StockMovementType::wasted)
            continue;
        // Movements of one act share the reference's id; one without a reference stands as an act
        // of its own.
        const QString key = movement.ref ? movement.ref->id : movement.movementId;
        if (!groups.contains(key))
            keys.append(key);
        groups[key].append(movement);
    }
    QHash<QString, WastageLog> byId;
    QStringList order;
    for (const WastageLog& log : legacy) {
        if (!byId.contains(log.id))
            order.append(log.id);
        // If an id turns up again, the later row replaces the content but keeps the first one's
        // place in the order.
        byId.insert(log.id, log);
    }
    // The products and items are loaded only when there are ledger groups to describe.
    if (!keys.isEmpty()) {
        QHash<QString, Product> products;
        for (Product& product : co_await m_container.read(productsCachedRepositoryProvider).fetchProducts())
            products.insert(product.id, std::move(product));
        QHash<QString, StockItem> items;
        for (StockItem& item : co_await m_container.read(stockItemsCachedRepositoryProvider).fetchAll())
            items.insert(item.id, std::move(item));
        for (const QString& key : keys) {
            const QList<StockMovement>& group = groups.value(key);
            const StockMovement& first = group.front();
            // The reference is the same for a whole act, so the first movement speaks for the
            // group. When it holds no recipe line, the item's id is tried as the product id.
            const std::optional<std::pair<QString, double>> parsed = WastageLog::parseLine(first.ref);
            const QString productId = parsed ? parsed->first : first.itemId;
            const auto product = products.constFind(productId);
            const auto item = items.constFind(first.itemId);
            if (!byId.contains(key))
                order.append(key);
            // A ledger entry replaces an older row with the same id, so an act present in both
            // stores shows once. A product or item that no longer exists is passed as none and the
            // log is still built.
            byId.insert(key, WastageLog::fromEntry(
                                 group, item == items.constEnd() ? std::nullopt : std::optional<StockItem>(*item),
                                 product == products.constEnd() ? std::nullopt : std::optional<Product>(*product)));
        }
    }
    QList<WastageLog> logs;
    for (const QString& id : order)
        logs.append(byId.value(id));
    // Entries with equal times keep the order in which they were gathered, older rows before
    // ledger ones.
    std::stable_sort(logs.begin(), logs.end(), [](const WastageLog& a, const WastageLog& b) { return a.ts < b.ts; });
    co_return logs;
}

}  // namespace brelvo
