/*
 * Turns a saved cart into stock movements: the cart is resolved to an amount per stock item,
 * compared with what the order's stored record says was posted, and the difference goes to the
 * outbox. Sales, reversals and resumed runs meet in `reconcile`, which works towards a target
 * amount and so does not care which of them called it. They run one at a time through the queue,
 * and each first finishes the runs that stopped part way. The stored record carries the state
 * between runs: amounts, posting counts and, while a run is open, its target.
 */
#include "features/inventory/services/stock_posting_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/inventory/data/inventory_log.h"
#include "features/inventory/services/stock_providers.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/error_logger.h"

#include <cmath>

namespace brelvo {

namespace {


// `fromJson` reads a missing key as empty, so renaming one of these would make postings already
// stored look as if they were never made.
const QString kPostedItems = QStringLiteral("items");
const QString kPostedCount = QStringLiteral("count");
const QString kPostedPending = QStringLiteral("pending");
const QString kPostedNeeded = QStringLiteral("needed");
const QString kPostedLines = QStringLiteral("lines");

}  // namespace

// `pending` is written only while a target is set; `finishPending` looks records up by that key,
// so leaving it out is what marks a run as finished.
QJsonObject PostedStock::toJson() const
{
    QJsonObject counts;
    for (auto it = count.constBegin(); it != count.constEnd(); ++it)
        counts.insert(it.key(), it.value());
    QJsonObject json{{kPostedItems, items.toJson()}, {kPostedCount, counts}};
    if (pending) {
        QJsonObject lines;
        for (auto it = pending->lines.constBegin(); it != pending->lines.constEnd(); ++it)
            lines.insert(it.key(), it.value());
        json.insert(kPostedPending, QJsonObject{{kPostedNeeded, pending->needed.toJson()}, {kPostedLines, lines}});
    }
    return json;
}

PostedStock PostedStock::fromJson(const QJsonObject& json)
{
    PostedStock posted;
    posted.items = StockUse::fromJson(json.value(kPostedItems).toObject());
    const QJsonObject counts = json.value(kPostedCount).toObject();
    // A count that is not a number is skipped and later reads as 0; 2.9 becomes 2.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value().isDouble())
            posted.count.insert(it.key(), static_cast<int>(std::trunc(it.value().toDouble())));
    if (json.value(kPostedPending).isObject()) {
        const QJsonObject pending = json.value(kPostedPending).toObject();
        Pending target{.needed = StockUse::fromJson(pending.value(kPostedNeeded).toObject()), .lines = {}};
        const QJsonObject lines = pending.value(kPostedLines).toObject();
        for (auto it = lines.constBegin(); it != lines.constEnd(); ++it)
            target.lines.insert(it.key(), it.value().toString());
        posted.pending = std::move(target);
    }
    return posted;
}

LedgerStockPosting::LedgerStockPosting(ProviderContainer& container)
    : m_container(container),
      m_tasks([](std::exception_ptr failure) {
          qCDebug(inventoryLog).noquote() << QStringLiteral("Unfinished stock postings not resumed: ")
                                                 + ErrorLogger::errorText(failure);
      })
{
}

// Order "o1" and item "i9" give "o1#i9" for the first posting, then "o1#i9#adj1" and "o1#i9#adj2".
// The id depends on nothing else, such as the time, so a repeated posting gets the same one.
QString LedgerStockPosting::movementId(const QString& orderId, const QString& itemId, int n)
{
    const QString first = orderId + QLatin1Char('#') + itemId;
    return n == 0 ? first : first + QStringLiteral("#adj") + QString::number(n);
}

QCoro::Task<void> LedgerStockPosting::onCartPersisted(Cart cart)
{
    // Copied first because `cart` is moved away below and the log line still needs its id.
    const QString cartId = cart.id;
    try {
        if (cart.shouldLock())
            co_await postSale(std::move(cart));
        else
            co_await reverseSale(std::move(cart));
    } catch (...) {
        qCDebug(inventoryLog).noquote() << QStringLiteral("StockPostingService: skipped for ") + cartId
                                               + QStringLiteral(": ")
                                               + ErrorLogger::errorText(std::current_exception());
    }
}

QCoro::Task<void> LedgerStockPosting::postSale(Cart cart)
{
    co_await serialized([this, cart = std::move(cart)]() -> QCoro::Task<void> {
        // An earlier run of this same order may be among the unfinished ones. It is brought to its
        // old target first, and `reconcile` then posts just the step from there to the new one.
        co_await finishPending();
        const QHash<QString, Product> products = co_await productsById();
        co_await reconcile(cart.id, RecipeResolver::resolve(cart, products), lineOrdinals(cart, products), products);
    });
}

QCoro::Task<void> LedgerStockPosting::reverseSale(Cart cart)
{
    co_await serialized([this, cart = std::move(cart)]() -> QCoro::Task<void> {
        co_await finishPending();
        const PostedStock posted = co_await postedFor(requireSiteId(m_container), cart.id);
        // With no amounts posted there is nothing to give back. Otherwise the empty target makes
        // each posted item's need 0: 3 posted gives a difference of -3, booked as 3 returned.
        if (!posted.items.isEmpty())
            co_await reconcile(cart.id, {}, {}, {});
    });
}

QCoro::Task<void> LedgerStockPosting::resumePending()
{
    co_await serialized([this]() -> QCoro::Task<void> { co_await finishPending(); });
}

void LedgerStockPosting::startResume()
{
    // Not awaited: the task scope owns the run, and its failure reaches the handler set in the
    // constructor.
    m_tasks.start(resumePending());
}

QCoro::Task<void> LedgerStockPosting::finishPending()
{
    // Runs inside the queue. A paid cart is never saved again, so what a cut-short run left
    // would otherwise never come off stock.
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    InventoryMetaRepository& meta = m_container.read(inventoryMetaRepositoryProvider);
    // An empty order id yields the part of the key that the site's records share. With
    // "posted:s1:" as prefix, the key "posted:s1:o7" is cut down to the order id "o7" below.
    const QString prefix = InventoryMetaRepository::postedKey(*siteId, QString());
    const QList<std::pair<QString, QJsonObject>> unfinished = meta.findUnder(prefix, kPostedPending);
    if (unfinished.isEmpty())
        co_return;
    const QHash<QString, Product> products = co_await productsById();
    for (const auto& [key, stored] : unfinished) {
        // Caught per order, so one failure does not hold up the rest. The failed record keeps its
        // stored target and is found again by the next run.
        try {
            const PostedStock posted = PostedStock::fromJson(stored);
            co_await reconcile(key.mid(prefix.size()), posted.pending->needed, posted.pending->lines, products);
        } catch (...) {
            qCDebug(inventoryLog).noquote() << QStringLiteral("Unfinished stock posting of ") + key
                                                   + QStringLiteral(" left for later: ")
                                                   + ErrorLogger::errorText(std::current_exception());
        }
    }
}

QCoro::Task<QHash<QString, Product>> LedgerStockPosting::productsById()
{
    QHash<QString, Product> byId;
    for (Product& product : co_await m_container.read(productsCachedRepositoryProvider).fetchProducts())
        byId.insert(product.id, std::move(product));
    co_return byId;
}

QHash<QString, QString> LedgerStockPosting::lineOrdinals(const Cart& cart, const QHash<QString, Product>& products)
{
    QHash<QString, QString> lines;
    for (qsizetype i = 0; i < cart.items.size(); ++i) {
        const CartItem& line = cart.items.at(i);
        // Must come before `productId` is dereferenced below.
        if (!RecipeResolver::consumes(line))
            continue;
        const auto product = products.constFind(*line.productId);
        if (product == products.constEnd())
            continue;
        for (const QString& itemId : RecipeResolver::resolveLine(line, *product).ids()) {
            QString& joined = lines[itemId];
            joined += (joined.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(i);
        }
    }
    return lines;
}

// Finds what has already been posted for the order, preferring this device's record. A fully
// reversed order has no amounts left but still has counts, so it is not empty and the cloud is not
// asked.
QCoro::Task<PostedStock> LedgerStockPosting::postedFor(QString siteId, QString orderId)
{
    InventoryMetaRepository& meta = m_container.read(inventoryMetaRepositoryProvider);
    PostedStock local =
        PostedStock::fromJson(meta.get(InventoryMetaRepository::postedKey(siteId, orderId)).value_or(QJsonObject()));
    if (!local.isEmpty())
        co_return local;
    try {
        // This device never posted the order: another till may have.
        const OrderStockState cloud = co_await m_container.read(stockLedgerRepositoryProvider).fetchOrderStock(siteId, orderId);
        if (!cloud.isEmpty()) {
            PostedStock fromCloud;
            for (auto it = cloud.qty.constBegin(); it != cloud.qty.constEnd(); ++it)
                fromCloud.items.set(it.key(), it.value());
            fromCloud.count = cloud.count;
            // The cloud state holds no target, so one stored here is carried over instead of being
            // lost.
            fromCloud.pending = local.pending;
            co_return fromCloud;
        }
    } catch (...) {
        // Offline: posted here as if new; the ids repeat the first posting's, so the ledger
        // counts a posting another till made only once.
        qCDebug(inventoryLog).noquote() << QStringLiteral("Order stock of ") + orderId
                                               + QStringLiteral(" not read from the cloud: ")
                                               + ErrorLogger::errorText(std::current_exception());
    }
    co_return local;
}

// Moves the order from what was posted to `needed`, one movement per item that differs. The record
// is saved before the first movement, after each one and at the end, so a run that stops anywhere
// can be repeated from it.
QCoro::Task<void> LedgerStockPosting::reconcile(QString orderId, StockUse needed, QHash<QString, QString> lines,
                                                QHash<QString, Product> products)
{
    const QString siteId = requireSiteId(m_container);
    PostedStock posted = co_await postedFor(siteId, orderId);
    // Starts from the posted items, not just the needed ones: an item dropped from the order
    // appears only here, and would otherwise never be returned.
    QStringList ids = posted.items.ids();
    for (const QString& id : needed.ids())
        if (!ids.contains(id))
            ids.append(id);
    InventoryMetaRepository& meta = m_container.read(inventoryMetaRepositoryProvider);
    const QString key = InventoryMetaRepository::postedKey(siteId, orderId);
    if (ids.isEmpty()) {
        // A leftover target with nothing posted or needed is cleared, or `finishPending` would
        // pick the record up each time.
        if (posted.pending) {
            posted.pending.reset();
            meta.put(key, posted.toJson());
        }
        co_return;
    }
    const std::optional<QString> userId = m_container.read(currentUserIdProvider);
    StockMovementSyncRepository& outbox = m_container.read(stockMovementSyncRepositoryProvider);
    StockItemsCachedRepository& stockItems = m_container.read(stockItemsCachedRepositoryProvider);
    StockSummariesRepository& summaries = m_container.read(stockSummariesRepositoryProvider);
    const Clock& clock = m_container.read(clockProvider);

    // Saved before any movement is recorded; a stop before this point leaves nothing half done.
    posted.pending = PostedStock::Pending{.needed = needed, .lines = lines};
    meta.put(key, posted.toJson());
    for (const QString& itemId : ids) {
        const double a = posted.items.value(itemId);
        const double b = needed.value(itemId);
        // Posted 2 and needed 5 gives 3: `sold`, with quantity -3. Posted 2 and needed 0 gives -2:
        // `returned`, with quantity +2.
        const double diff = b - a;
        // Also skips items a cut-short run had already finished. The posted amount stays as it
        // was, so tiny differences add up until they are large enough to post.
        if (std::abs(diff) < kStockTolerance)
            continue;
        const std::optional<StockItem> item = co_await stockItems.fetchOne(itemId);
        const bool tracked = item && item->trackedAt(siteId);
        // The fallback cost is the stock item's own, then the cost price of the product with the
        // same id. A reversal passes no products, so it has just the first.
        std::optional<double> fallback = item ? item->unitCost() : std::nullopt;
        if (!fallback && products.contains(itemId))
            fallback = products.value(itemId).costPrice;
        const double unitCost = StockSummary::movementCost(co_await summaries.fetchOne(itemId), fallback, -diff);
        const int n = posted.count.value(itemId);
        const std::optional<QString> line =
            lines.contains(itemId) ? std::optional<QString>(lines.value(itemId)) : std::nullopt;
        const StockMovement movement = StockMovement::create(
            movementId(orderId, itemId, n), siteId, itemId, diff >= 0 ? StockMovementType::sold : StockMovementType::returned,
            -diff, unitCost, StockMovementRef{QStringLiteral("order"), orderId, line}, clock.now(), {.userId = userId});
        // The movement goes out before the record is updated. If the run stops in between, the
        // record still has the old amount and count, so the repeat builds the same movement id and
        // the ledger counts it once. Updating the record first could lose the movement.
        co_await outbox.record(movement, tracked, OrderStockPost{siteId, orderId, itemId, b, n + 1});
        posted.items.set(itemId, b);
        posted.count.insert(itemId, n + 1);
        meta.put(key, posted.toJson());
    }
    // Amounts near zero are dropped but `count` is kept. After a sale and its reversal an item's
    // count is 2, so selling it again uses "#adj2" rather than an id already taken.
    posted.items.dropBelow(kStockTolerance);
    // Reached only when each item went through; a failure above leaves the target stored for
    // `finishPending`.
    posted.pending.reset();
    meta.put(key, posted.toJson());
}

}  // namespace brelvo
