/*
 * Books the stock an order consumes as ledger movements, each for the difference between what the
 * order needs now and what its record says is posted. A persisted cart gives a target, which
 * request stores as pending before it waits; it then reads the cloud's postings if another till
 * may have touched the order, and queues the work. In its turn reachStored records one movement
 * per differing item and moves the record forward after each. m_latest holds the ticket of an
 * order's newest save, so older saves step aside. startResume picks up targets that an earlier run
 * left pending.
 */
#include "features/inventory/services/stock/stock_posting_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/inventory/data/inventory_log.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/error_logger.h"

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// These are the keys of stored records, so a changed one makes that part of existing records read
// as absent. The edit key serves both the record and its pending target, and the pending key is
// also what unfinished searches the store by.
const QString kPostedItems = QStringLiteral("items");
const QString kPostedCount = QStringLiteral("count");
const QString kPostedEdit = QStringLiteral("edit");
const QString kPostedPending = QStringLiteral("pending");
const QString kPostedNeeded = QStringLiteral("needed");
const QString kPostedLines = QStringLiteral("lines");
const QString kPendingCloud = QStringLiteral("cloud");
const QString kPendingBehind = QStringLiteral("behind");
const QString kCloudQty = QStringLiteral("q");
const QString kCloudCount = QStringLiteral("n");

QJsonObject countsToJson(const QHash<QString, int>& counts)
{
    QJsonObject json;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

QHash<QString, int> countsFromJson(const QJsonObject& json)
{
    QHash<QString, int> counts;
    // Entries that are not numbers are passed over and fractions are cut off, so 2.9 reads as 2.
    for (auto it = json.constBegin(); it != json.constEnd(); ++it)
        if (it.value().isDouble())
            counts.insert(it.key(), static_cast<int>(std::trunc(it.value().toDouble())));
    return counts;
}

QJsonObject cloudToJson(const OrderStockState& cloud)
{
    QJsonObject qty;
    for (auto it = cloud.qty.constBegin(); it != cloud.qty.constEnd(); ++it)
        qty.insert(it.key(), it.value());
    return QJsonObject{{kCloudQty, qty}, {kCloudCount, countsToJson(cloud.count)}};
}

OrderStockState cloudFromJson(const QJsonObject& json)
{
    OrderStockState cloud;
    const QJsonObject qty = json.value(kCloudQty).toObject();
    for (auto it = qty.constBegin(); it != qty.constEnd(); ++it)
        if (it.value().isDouble())
            cloud.qty.insert(it.key(), it.value().toDouble());
    cloud.count = countsFromJson(json.value(kCloudCount).toObject());
    return cloud;
}

}  // namespace

QJsonObject PostedStock::toJson() const
{
    QJsonObject json{{kPostedItems, items.toJson()}, {kPostedCount, countsToJson(count)}};
    // Optional parts are written only when set, and fromJson reads an absent one back as none, or
    // as false for behind.
    if (edit)
        json.insert(kPostedEdit, *edit);
    if (pending) {
        QJsonObject lines;
        for (auto it = pending->lines.constBegin(); it != pending->lines.constEnd(); ++it)
            lines.insert(it.key(), it.value());
        QJsonObject target{{kPostedNeeded, pending->needed.toJson()}, {kPostedLines, lines}};
        if (pending->cloud)
            target.insert(kPendingCloud, cloudToJson(*pending->cloud));
        if (pending->behind)
            target.insert(kPendingBehind, true);
        if (pending->edit)
            target.insert(kPostedEdit, *pending->edit);
        json.insert(kPostedPending, target);
    }
    return json;
}

// An empty object gives an empty record, which is how callers treat an order that has nothing
// stored yet.
PostedStock PostedStock::fromJson(const QJsonObject& json)
{
    PostedStock posted;
    posted.items = StockUse::fromJson(json.value(kPostedItems).toObject());
    posted.count = countsFromJson(json.value(kPostedCount).toObject());
    if (json.value(kPostedEdit).isString())
        posted.edit = json.value(kPostedEdit).toString();
    if (json.value(kPostedPending).isObject()) {
        const QJsonObject pending = json.value(kPostedPending).toObject();
        Pending target{.needed = StockUse::fromJson(pending.value(kPostedNeeded).toObject()), .lines = {}};
        const QJsonObject lines = pending.value(kPostedLines).toObject();
        for (auto it = lines.constBegin(); it != lines.constEnd(); ++it)
            target.lines.insert(it.key(), it.value().toString());
        if (pending.value(kPendingCloud).isObject())
            target.cloud = cloudFromJson(pending.value(kPendingCloud).toObject());
        target.behind = pending.value(kPendingBehind).toBool();
        if (pending.value(kPostedEdit).isString())
            target.edit = pending.value(kPostedEdit).toString();
        posted.pending = std::move(target);
    }
    return posted;
}

// Takes over the cloud's total for each item where the cloud has seen more postings, and leaves
// this record itself unchanged. An item can appear in only one of the cloud's two maps, so the ids
// of both are gathered first.
PostedStock PostedStock::caughtUp(const OrderStockState& cloud) const
{
    PostedStock merged = *this;
    QStringList ids = cloud.qty.keys();
    for (auto it = cloud.count.constBegin(); it != cloud.count.constEnd(); ++it)
        if (!ids.contains(it.key()))
            ids.append(it.key());
    std::sort(ids.begin(), ids.end());
    for (const QString& id : ids) {
        const int theirs = cloud.count.value(id, 0);
        const int mine = count.value(id, 0);
        // The more postings, the later the total: this device's own unsent ones count on its side.
        if (theirs > mine || (!count.contains(id) && !items.contains(id))) {
            // With 3 postings in the cloud and 1 here, the cloud's quantity and the count 3 are
            // taken; at 2 against 2 this device's values stay. The count also numbers the next
            // movement, so going on from 3 avoids the ids of the postings before it.
            merged.items.set(id, cloud.qty.value(id, 0));
            merged.count.insert(id, std::max(theirs, mine));
        }
    }
    return merged;
}

// Work started through m_tasks has no caller to wait for it, so a failure there ends in this log
// line.
LedgerStockPosting::LedgerStockPosting(ProviderContainer& container)
    : m_container(container),
      m_tasks([](std::exception_ptr failure) {
          qCDebug(inventoryLog).noquote() << QStringLiteral("Unfinished stock postings not resumed: ")
                                                 + ErrorLogger::errorText(failure);
      })
{
}

// For order A and item B the ids run "A#B", "A#B#adj1", "A#B#adj2". The id depends only on the
// number of postings so far, so a run repeated from the same count produces the same id again and
// not a second movement.
QString LedgerStockPosting::movementId(const QString& orderId, const QString& itemId, int n)
{
    const QString first = orderId + QLatin1Char('#') + itemId;
    return n == 0 ? first : first + QStringLiteral("#adj") + QString::number(n);
}

QCoro::Task<void> LedgerStockPosting::onCartPersisted(Cart cart)
{
    // Copied now because the cart is moved away below and the log line in the handler still needs
    // its id.
    const QString cartId = cart.id;
    try {
        // A failure on either path ends in the log and does not reach the caller. What was stored
        // as pending by then stays there for a later run.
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
    const QString siteId = requireSiteId(m_container);
    // The save's place among the order's saves is taken before anything waits.
    const quint64 ticket = ++m_tickets;
    m_latest.insert(cart.id, ticket);
    // The token is held in a local so that it can be asked after a wait even if this object is
    // gone; members are touched only once it says otherwise.
    const CancellationToken alive = m_tasks.token();
    const QHash<QString, Product> products = co_await productsById();
    if (alive.isCancelled())
        co_return;
    Target target{RecipeResolver::resolve(cart, products), lineOrdinals(cart, products)};
    co_await request(siteId, std::move(cart), std::move(target), ticket);
}

// An empty target needs none of any item, so whatever the order has posted comes back as returns.
// No recipe is resolved, hence no products are read before the request.
QCoro::Task<void> LedgerStockPosting::reverseSale(Cart cart)
{
    const QString siteId = requireSiteId(m_container);
    const quint64 ticket = ++m_tickets;
    m_latest.insert(cart.id, ticket);
    co_await request(siteId, std::move(cart), Target{}, ticket);
}

// Reads, changes and writes the record without a wait in between, so no other coroutine on this
// thread can slip in. The change is given the record as it is now and should touch only the fields
// it means to. The set of pending keys follows the same write.
void LedgerStockPosting::update(const QString& siteId, const QString& orderId,
                                const std::function<void(PostedStock&)>& change)
{
    InventoryMetaRepository& meta = m_container.read(inventoryMetaRepositoryProvider);
    const QString key = InventoryMetaRepository::postedKey(siteId, orderId);
    PostedStock stored = PostedStock::fromJson(meta.get(key).value_or(QJsonObject()));
    change(stored);
    meta.put(key, stored.toJson());
    // A site not looked through yet finds the record in the store when it is.
    if (const auto kept = m_pendingKeys.find(siteId); kept != m_pendingKeys.end()) {
        if (stored.pending)
            kept->second.insert(key);
        else
            kept->second.erase(key);
    }
}

QList<std::pair<QString, QJsonObject>> LedgerStockPosting::unfinished(const QString& siteId)
{
    InventoryMetaRepository& meta = m_container.read(inventoryMetaRepositoryProvider);
    auto kept = m_pendingKeys.find(siteId);
    // Once this has run for a site, update keeps the set of keys current and later calls read only
    // those records.
    if (kept == m_pendingKeys.end()) {
        // The first look of this start reads the store: what an earlier start left is only there.
        QList<std::pair<QString, QJsonObject>> found =
            meta.findUnder(InventoryMetaRepository::postedKey(siteId, QString()), kPostedPending);
        std::set<QString> keys;
        for (const auto& [key, stored] : found)
            keys.insert(key);
        m_pendingKeys.emplace(siteId, std::move(keys));
        return found;
    }
    QList<std::pair<QString, QJsonObject>> found;
    // Each record is read afresh, and one that no longer holds a pending target is left out.
    for (const QString& key : kept->second)
        if (const std::optional<QJsonObject> stored = meta.get(key); stored && stored->contains(kPostedPending))
            found.append({key, *stored});
    return found;
}

// Works in three steps: store the target, ask the cloud if the record may be out of date, then
// post in the queue. After each wait the ticket is compared again, and a request that is no longer
// the newest stops and leaves the order to the later one.
QCoro::Task<void> LedgerStockPosting::request(QString siteId, Cart cart, Target target, quint64 ticket)
{
    const CancellationToken alive = m_tasks.token();
    const QString orderId = cart.id;
    const auto latest = [this, &orderId, ticket] { return m_latest.value(orderId) == ticket; };
    // A later save of the order came in while this one read its products: that one decides.
    if (!latest())
        co_return;
    const QString key = InventoryMetaRepository::postedKey(siteId, orderId);
    const PostedStock local =
        PostedStock::fromJson(m_container.read(inventoryMetaRepositoryProvider).get(key).value_or(QJsonObject()));
    // Another till may have posted the order: it was written to the cloud and this device never
    // posted it, or it was written again since this device did.
    const bool behind = local.count.isEmpty() ? cart.lastEdit.has_value() : cart.lastEdit != local.edit;
    // All four conditions have to hold. If something is already posted, or an older target is
    // still pending, even an empty new target has to be carried through to undo or replace it.
    if (!behind && local.items.isEmpty() && target.needed.isEmpty() && !local.pending) {
        // A cart being rung up: nothing posted and nothing to post.
        m_latest.remove(orderId);
        co_return;
    }
    // The target is stored with behind set and no cloud answer yet. If the run ends during the
    // read, readLeftoverClouds finds it in that state and reads the cloud before anything is
    // posted.
    PostedStock::Pending pending{.needed = target.needed, .lines = target.lines, .behind = behind};
    // Durable before any wait: a restart posts it.
    update(siteId, orderId, [&pending](PostedStock& stored) { stored.pending = pending; });
    if (behind) {
        // Outside the turn: a read that hangs holds up no other order's posting.
        try {
            StockLedgerRepository ledger = m_container.read(stockLedgerRepositoryProvider);
            pending.cloud = co_await ledger.fetchOrderStock(siteId, orderId, alive);
            // The edit is taken only once the read has succeeded. After a failed read the record
            // keeps its old edit, so the next save of the order is seen as behind and asks the
            // cloud again.
            pending.edit = cart.lastEdit;
        } catch (...) {
            // Posted from this device's record; a posting id another till took is given its own.
            pending.behind = false;
            qCDebug(inventoryLog).noquote() << QStringLiteral("Order stock of ") + orderId
                                                   + QStringLiteral(" not read from the cloud: ")
                                                   + ErrorLogger::errorText(std::current_exception());
        }
        if (alive.isCancelled() || !latest())
            co_return;
        // reachStored takes its target from the record and not from this coroutine, so the cloud's
        // answer has to be written there too.
        update(siteId, orderId, [&pending](PostedStock& stored) { stored.pending = pending; });
    }
    // Postings run one at a time, since two runs starting from the same count would give different
    // movements the same id. The lambda copies what it needs because its turn may come much later.
    co_await serialized([this, alive, siteId, orderId, ticket]() -> QCoro::Task<void> {
        // A later save of the order posts its own target in its own turn.
        if (alive.isCancelled() || m_latest.value(orderId) != ticket)
            co_return;
        try {
            // Leftovers of other orders go first. This order is passed over there, because its
            // ticket is still in m_latest.
            co_await finishPending();
            if (alive.isCancelled())
                co_return;
            // The amounts are already fixed in the stored target; the products serve here only as
            // a fallback for the cost.
            const QHash<QString, Product> products = co_await productsById();
            if (alive.isCancelled())
                co_return;
            co_await reachStored(siteId, orderId, products);
        } catch (...) {
            // While the ticket stays, finishPending skips the order, so it is dropped on failure
            // too and a later run can take up the pending target. A newer save's ticket is left
            // alone.
            if (!alive.isCancelled() && m_latest.value(orderId) == ticket)
                m_latest.remove(orderId);
            throw;
        }
        if (!alive.isCancelled() && m_latest.value(orderId) == ticket)
            m_latest.remove(orderId);
    });
}

// Cloud reads come first and outside the queue, so a slow one does not hold up sales; only the
// posting itself waits for a turn.
QCoro::Task<void> LedgerStockPosting::resumePending()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    const CancellationToken alive = m_tasks.token();
    co_await readLeftoverClouds(*siteId);
    if (alive.isCancelled())
        co_return;
    co_await serialized([this]() -> QCoro::Task<void> { co_await finishPending(); });
}

void LedgerStockPosting::startResume()
{
    m_tasks.start(resumePending());
}

QCoro::Task<void> LedgerStockPosting::readLeftoverClouds(QString siteId)
{
    const CancellationToken alive = m_tasks.token();
    // The key of an empty order id is the common start of all the site's keys, so cutting it off
    // leaves the order id.
    const QString prefix = InventoryMetaRepository::postedKey(siteId, QString());
    for (const auto& [key, stored] : unfinished(siteId)) {
        const QString orderId = key.mid(prefix.size());
        const std::optional<PostedStock::Pending> left = PostedStock::fromJson(stored).pending;
        // Only targets still waiting for the cloud's answer are read. An order with a ticket has a
        // save under way that does its own reading.
        if (!left || !left->behind || left->cloud || m_latest.contains(orderId))
            continue;
        PostedStock::Pending pending = *left;
        try {
            StockLedgerRepository ledger = m_container.read(stockLedgerRepositoryProvider);
            pending.cloud = co_await ledger.fetchOrderStock(siteId, orderId, alive);
        } catch (...) {
            // Without an answer the target is released to be posted from this device's record, as
            // request does. Left behind, it would be skipped by finishPending.
            pending.behind = false;
        }
        if (alive.isCancelled())
            co_return;
        if (!m_latest.contains(orderId))
            update(siteId, orderId, [&pending](PostedStock& record) {
                // The record may have changed during the read. The answer is stored only if the
                // same amounts are still pending, so it cannot overwrite another target.
                if (record.pending && record.pending->needed == pending.needed)
                    record.pending = pending;
            });
    }
}

QCoro::Task<void> LedgerStockPosting::finishPending()
{
    // Runs inside the queue. A paid cart is never saved again, so what a cut-short run left
    // would otherwise never come off stock.
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    const CancellationToken alive = m_tasks.token();
    const QString prefix = InventoryMetaRepository::postedKey(*siteId, QString());
    // Read at most once for the whole run, and not at all when every leftover is skipped.
    std::optional<QHash<QString, Product>> products;
    for (const auto& [key, stored] : unfinished(*siteId)) {
        const QString orderId = key.mid(prefix.size());
        // An order whose save waits for its turn is posted there; one that still wants the cloud's
        // word is left to the next start, which reads it first.
        const std::optional<PostedStock::Pending> pending = PostedStock::fromJson(stored).pending;
        if (!pending || m_latest.contains(orderId) || (pending->behind && !pending->cloud))
            continue;
        try {
            if (!products)
                products = co_await productsById();
            if (alive.isCancelled())
                co_return;
            co_await reachStored(*siteId, orderId, *products);
        } catch (...) {
            if (alive.isCancelled())
                co_return;
            // One order's failure does not stop the others; its target stays pending and is tried
            // again by the next run.
            qCDebug(inventoryLog).noquote() << QStringLiteral("Unfinished stock posting of ") + key
                                                   + QStringLiteral(" left for later: ")
                                                   + ErrorLogger::errorText(std::current_exception());
        }
        if (alive.isCancelled())
            co_return;
    }
}

QCoro::Task<QHash<QString, Product>> LedgerStockPosting::productsById()
{
    QHash<QString, Product> byId;
    for (Product& product : co_await m_container.read(productsCachedRepositoryProvider).fetchProducts())
        byId.insert(product.id, std::move(product));
    co_return byId;
}

// Notes for each item which cart lines consume it, counted from 0 in the cart's own order. An item
// used by the first and third lines gets "0,2"; lines that are skipped still count towards the
// positions.
QHash<QString, QString> LedgerStockPosting::lineOrdinals(const Cart& cart, const QHash<QString, Product>& products)
{
    QHash<QString, QString> lines;
    for (qsizetype i = 0; i < cart.items.size(); ++i) {
        const CartItem& line = cart.items.at(i);
        // This test comes before the product id is dereferenced below, so the order of the two
        // matters.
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

// Brings what is posted for one order up to its stored target, item by item. It relies on running
// inside the queue, and it starts from the record alone, so a fresh save and a leftover from an
// earlier start take the same path.
QCoro::Task<void> LedgerStockPosting::reachStored(QString siteId, QString orderId, QHash<QString, Product> products)
{
    const CancellationToken alive = m_tasks.token();
    InventoryMetaRepository& meta = m_container.read(inventoryMetaRepositoryProvider);
    const QString key = InventoryMetaRepository::postedKey(siteId, orderId);
    const PostedStock stored = PostedStock::fromJson(meta.get(key).value_or(QJsonObject()));
    if (!stored.pending)
        co_return;
    const PostedStock::Pending target = *stored.pending;
    // Catching up comes before the differences are taken; otherwise items another till has posted
    // would be posted a second time.
    PostedStock posted = target.cloud ? stored.caughtUp(*target.cloud) : stored;
    // Writes the progress so far into the record. The pending target and the edit are settled only
    // when the run is through and the target is still the one it began with.
    const auto keep = [this, &siteId, &orderId, &posted, &target](bool reached) {
        update(siteId, orderId, [&](PostedStock& record) {
            record.items = posted.items;
            record.count = posted.count;
            // A save made meanwhile keeps its own target.
            if (reached && record.pending == target) {
                record.pending.reset();
                if (target.edit)
                    record.edit = target.edit;
            }
        });
    };
    // Items already posted are included as well as those needed. One that is no longer needed has
    // a need of 0 and is returned in full.
    QStringList ids = posted.items.ids();
    for (const QString& id : target.needed.ids())
        if (!ids.contains(id))
            ids.append(id);
    const std::optional<QString> userId = m_container.read(currentUserIdProvider);
    StockMovementSyncRepository& outbox = m_container.read(stockMovementSyncRepositoryProvider);
    StockItemsCachedRepository& stockItems = m_container.read(stockItemsCachedRepositoryProvider);
    StockSummariesRepository& summaries = m_container.read(stockSummariesRepositoryProvider);
    const Clock& clock = m_container.read(clockProvider);
    for (const QString& itemId : ids) {
        const double a = posted.items.value(itemId);
        const double b = target.needed.value(itemId);
        // With 2 posted and 5 needed the difference is 3, booked as sold with a quantity of -3.
        // With 2 posted and none needed it is -2, booked as returned with +2.
        const double diff = b - a;
        // Tiny remainders of floating-point sums would otherwise turn into movements of their own.
        if (std::abs(diff) < kStockTolerance)
            continue;
        const std::optional<StockItem> item = co_await stockItems.fetchOne(itemId);
        if (alive.isCancelled())
            co_return;
        const bool tracked = item && item->trackedAt(siteId);
        // The item's own unit cost comes first, then the cost price of the product with the same
        // id. With neither, movementCost is given no fallback.
        std::optional<double> fallback = item ? item->unitCost() : std::nullopt;
        if (!fallback && products.contains(itemId))
            fallback = products.value(itemId).costPrice;
        const std::optional<StockSummary> summary = co_await summaries.fetchOne(itemId);
        if (alive.isCancelled())
            co_return;
        const double unitCost = StockSummary::movementCost(summary, fallback, -diff);
        // The number of postings so far numbers this movement, so the first has no suffix.
        const int n = posted.count.value(itemId);
        const std::optional<QString> line =
            target.lines.contains(itemId) ? std::optional<QString>(target.lines.value(itemId)) : std::nullopt;
        const StockMovement movement = StockMovement::create(
            movementId(orderId, itemId, n), siteId, itemId, diff >= 0 ? StockMovementType::sold : StockMovementType::returned,
            -diff, unitCost, StockMovementRef{QStringLiteral("order"), orderId, line}, clock.now(), {.userId = userId});
        // The new total and the posting count travel with the movement, the same pair that goes
        // into the local record below.
        co_await outbox.record(movement, tracked, OrderStockPost{siteId, orderId, itemId, b, n + 1});
        // Gone meanwhile: the movement is queued, and a repeat of this run posts the same id.
        if (alive.isCancelled())
            co_return;
        // The record moves on only after the movement is queued, and is saved for each item. If
        // the run stops after two of three items, the next one finds no difference for those two
        // and posts only the third.
        posted.items.set(itemId, b);
        posted.count.insert(itemId, n + 1);
        keep(false);
    }
    // Only quantities are dropped, the counts stay. An item sold, fully returned and sold again is
    // at count 2, so its next movement is "#adj2" and not a reuse of the first id.
    posted.items.dropBelow(kStockTolerance);
    // Reached even when no item differed, so that a target with nothing to post does not stay
    // pending.
    keep(true);
}

}  // namespace brelvo
