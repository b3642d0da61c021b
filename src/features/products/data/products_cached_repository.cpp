/*
 * Serves products from the device's list and keeps that list in step with the cloud. A change goes
 * through the sync coordinator, which applies it locally and queues it; syncToRemote later sends
 * it with the version it was based on. A refresh fetches both kinds of row, replaces the list, and
 * puts back the changes made since the fetch began. Replacements and recorded changes take turns
 * on the shop's record, and readers are told through one update counter. The providers at the end
 * start refreshes and rerun the reads.
 */
#include "features/products/data/products_cached_repository.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/session/app_inactive_service.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/sync/refresh_requests.h"
#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"
#include "features/products/data/product_merge.h"
#include "features/products/model/product_field_changes.h"
#include "features/products/model/system_products.h"
#include "utils/debug_logger_service.h"
#include "utils/dynamo_client.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include <algorithm>

namespace brelvo {

namespace {

// Queued events carry these words, and applyToCache and syncToRemote compare against them, so an
// event queued under another spelling would match no branch.
const QString kCreate = QStringLiteral("create");
const QString kUpdate = QStringLiteral("update");
const QString kDelete = QStringLiteral("delete");
const QString kCacheTag = QStringLiteral("ProductsCache");
const QString kSyncTag = QStringLiteral("ProductsSync");
// The part of an event meant for the sender: the version it is based on, the fields to send, or
// prices for other shops. It travels beside the product's own JSON.
const QString kSendKey = QStringLiteral("_send");
// Five minutes between background refreshes.
constexpr std::chrono::seconds kTickerPeriod{300};

QString failureText(const std::exception_ptr& failure) { return ErrorLogger::errorText(failure); }

// The table refused the write for its condition: a shared row that no longer exists, or that a
// replayed create finds already there. A create goes in a transaction, whose refusal names the
// failed condition among its reasons.
bool isConditionRefusal(const DynamoException& failure)
{
    if (failure.isConditionalCheckFailed())
        return true;
    return failure.isTransactionCanceled() &&
           DynamoService::cancellationReasons(failure).contains(QStringLiteral("ConditionalCheckFailed"));
}

}  // namespace

// The scope's failure handler does nothing because backgroundSync, the work started in it, catches
// and logs its own failures.
ProductsCachedRepository::ProductsCachedRepository(ProviderContainer& container, ProductsLocalRepository& local,
                                                   ProductsRemoteRepository& remote)
    : m_container(container), m_local(local), m_remote(remote), m_tasks([](std::exception_ptr) {})
{
}

void ProductsCachedRepository::log(const QString& tag, const QString& message, std::optional<QJsonObject> data)
{
    m_container.read(debugLoggerProvider).log(tag, message, std::move(data));
}

// Bumps the counter that the list and search providers watch, which makes them read again. During
// a hold the change is only noted.
void ProductsCachedRepository::changed()
{
    if (m_listUpdatesHeld > 0) {
        m_changedWhileHeld = true;
        return;
    }
    m_container.read(productsCacheUpdateNotifierProvider.notifier()).increment();
}

// Holds nest by counting. The pointer is null but carries a deleter, which runs when its last copy
// goes. With two holds and three changes, releasing the first hold does nothing, and releasing the
// second gives a single update.
std::shared_ptr<void> ProductsCachedRepository::holdListUpdates()
{
    ++m_listUpdatesHeld;
    return std::shared_ptr<void>(nullptr, [this, alive = m_tasks.token()](void*) {
        // The order matters: the token is tested before any member is touched, since the
        // repository may be gone; then the count drops; and the noted change is cleared by the
        // last release alone.
        if (alive.isCancelled() || --m_listUpdatesHeld > 0 || !std::exchange(m_changedWhileHeld, false))
            return;
        changed();
    });
}

QCoro::Task<QList<Product>> ProductsCachedRepository::fetchMerged(QString siteId)
{
    // The token is read before the wait: past it the repository itself may have gone.
    const CancellationToken alive = m_tasks.token();
    // Both reads are under way before either is awaited.
    QCoro::Task<QList<Product>> own = m_remote.fetchProducts();
    QCoro::Task<QList<Product>> shared = m_remote.fetchSharedProducts();
    const QList<Product> ownRows = co_await std::move(own);
    const QList<Product> sharedRows = co_await std::move(shared);
    // The empty list here means that the repository has gone, not that the shop has no products.
    // Callers test their own token before storing the result.
    if (!alive)
        co_return QList<Product>{};
    co_return mergeForSite(siteId, ownRows, sharedRows, [this, &siteId](const QString& productId) {
        log(QStringLiteral("ProductsMerge"), QStringLiteral("Product exists on both partitions - keeping this shop's own"),
            QJsonObject{{"productId", productId}, {"siteId", siteId}});
    });
}

// Runs inside the shop record's turn. The fetched rows are written first and local changes are
// laid over them, so the result is the cloud's list plus what the cloud may not have shown yet.
QCoro::Task<QList<Product>> ProductsCachedRepository::replaceInTurn(QString siteId, QList<Product> fetched,
                                                                     QDateTime fetchStart)
{
    m_local.write(siteId, fetched);
    // A copy: a change put back here is not remembered again.
    const std::deque<Remembered> since = m_remembered;
    // Covers changes already sent and gone from the queue. If a fetch starts at 10:00:00, a price
    // is changed at 10:00:02 and the old row arrives at 10:00:03, the change is not older than the
    // start and is applied again. Other shops' changes are passed over.
    for (const Remembered& change : since)
        if (change.siteId == siteId && change.at >= fetchStart)
            applyToCache(siteId, change.operation, change.data);
    // Pruned after the replay, so this pass still sees every change in memory. `rememberedFor`
    // must be longer than a fetch can take, or another replacement could drop a change that a slow
    // fetch still needs.
    const QDateTime cutoff = m_container.read(clockProvider).now().addSecs(-rememberedFor.count());
    std::erase_if(m_remembered, [&cutoff](const Remembered& change) { return change.at < cutoff; });
    try {
        // The queue's unsent changes come back through the apply operations; it does not suspend.
        co_await m_container.read(syncCoordinatorProvider).reapplyPending(entityType, siteId);
    } catch (...) {
        // A failed replay is logged and not raised: the fetched rows are already written and are
        // still returned.
        log(kSyncTag, QStringLiteral("Replay failed"), QJsonObject{{"error", failureText(std::current_exception())}});
    }
    co_return m_local.read(siteId);
}

QCoro::Task<QList<Product>> ProductsCachedRepository::replaceCache(QString siteId, QList<Product> fetched,
                                                                   QDateTime fetchStart)
{
    // The whole replacement takes the shop record's turn and never suspends inside it, so a
    // change recorded meanwhile lands before or after it, never between its read and write.
    co_return co_await m_local.exclusive(siteId, [&] { return replaceInTurn(siteId, fetched, fetchStart); });
}

// Fills an empty list from the cloud. A failed fetch gives an empty list rather than an error, so
// a reader cannot tell it from a shop without products.
QCoro::Task<QList<Product>> ProductsCachedRepository::fillOnMiss(QString siteId, bool logged)
{
    if (logged)
        log(kCacheTag, QStringLiteral("Cache miss - fetching from remote"));
    // Taken before the fetch starts, because changes recorded while it runs must count as later
    // than it.
    const QDateTime fetchStart = m_container.read(clockProvider).now();
    const CancellationToken alive = m_tasks.token();
    try {
        QList<Product> fetched = co_await fetchMerged(siteId);
        // An empty fetch is not stored, so the next read misses again and asks the cloud once
        // more.
        if (fetched.isEmpty() || !alive)
            co_return QList<Product>{};
        // Counted now, since the list is moved away on the next line.
        const qsizetype count = fetched.size();
        QList<Product> stored = co_await replaceCache(siteId, std::move(fetched), fetchStart);
        if (logged)
            log(kCacheTag, QStringLiteral("Initial cache populated"), QJsonObject{{"count", count}});
        co_return stored;
    } catch (...) {
    }
    co_return QList<Product>{};
}

// The network is used when the device holds no products for the shop; otherwise the local list is
// returned as it is, and background refreshes keep it fresh.
QCoro::Task<QList<Product>> ProductsCachedRepository::fetchProducts()
{
    const QString siteId = requireSiteId(m_container);
    QList<Product> local = co_await m_local.fetchProducts(siteId);
    if (!local.isEmpty())
        co_return local;
    co_return co_await fillOnMiss(siteId, true);
}

QCoro::Task<QList<Product>> ProductsCachedRepository::searchProducts(std::optional<QStringList> categories,
                                                                     std::optional<QString> query)
{
    const QString siteId = requireSiteId(m_container);
    QList<Product> local = co_await m_local.fetchProducts(siteId);
    if (local.isEmpty())
        local = co_await fillOnMiss(siteId, false);
    co_return filterProducts(local, categories, query);
}

QCoro::Task<std::optional<Product>> ProductsCachedRepository::fetchProduct(QString id)
{
    const QString siteId = requireSiteId(m_container);
    // "bc:5012345" asks for the product whose shelf item has the barcode 5012345. This looks
    // through the device's list alone and does not fall back to the cloud.
    if (id.startsWith(QStringLiteral("bc:"))) {
        const QString code = id.mid(3);
        for (const Product& product : co_await m_local.fetchProducts(siteId))
            if (shelfItemForBarcode(product, code))
                co_return product;
        co_return std::nullopt;
    }
    if (std::optional<Product> held = co_await m_local.fetchProduct(siteId, id))
        co_return held;
    // For an id not held on the device, the shop's own row is asked for before the shared one,
    // matching the merge, where the own row wins. What is found is returned without being stored.
    if (std::optional<Product> own = co_await m_remote.fetchProduct(id))
        co_return own;
    const std::optional<Product> shared = co_await m_remote.fetchSharedProduct(id);
    // A shared row that this shop does not carry folds to none, as if it did not exist.
    co_return shared ? foldForSite(siteId, *shared) : std::nullopt;
}

// Turns a new product into a shared one when the account's rule asks for it, by giving it an entry
// for each shop. A product that already has entries is left as it is.
QCoro::Task<Product> ProductsCachedRepository::withAccountDefault(Product product)
{
    if (product.sites)
        co_return product;
    // A create must not wait on the network: an unreadable rule is taken as last read.
    CatalogueMode rule = CatalogueMode::own;
    try {
        rule = co_await settledValue(m_container, catalogueRuleProvider);
    } catch (...) {
        // With no earlier value either, the rule stays `own` and the product belongs to this shop.
        if (const CatalogueMode* last = m_container.read(catalogueRuleProvider).latestValue())
            rule = *last;
    }
    // Both shared modes go on from here in the same way.
    if (rule == CatalogueMode::own)
        co_return product;
    QList<Site> shops;
    try {
        shops = co_await settledValue(m_container, accountSitesProvider);
    } catch (...) {
        if (const QList<Site>* last = m_container.read(accountSitesProvider).latestValue())
            shops = *last;
    }
    // Sharing needs at least two shops. A list of shops that could not be read and has no earlier
    // value is empty, so it ends here too.
    if (shops.size() < 2)
        co_return product;
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    QMap<QString, ProductSiteEntry> entries;
    // With shops A, B and C and A current, a product at 3.50 gets the full listing in A and just
    // the price 3.50 in B and C, so its category and web photos are not imposed on the other
    // shops.
    for (const Site& shop : shops) {
        if (shop.id == siteId)
            entries.insert(shop.id, ProductSiteEntry{.price = product.price,
                                                     .categoryId = product.categoryId,
                                                     .visibleToCustomer = product.visibleToCustomer,
                                                     .sortWeb = product.sortWeb,
                                                     .webImgKeys = product.webImgKeys});
        else
            entries.insert(shop.id, ProductSiteEntry{.price = product.price});
    }
    product.sites = entries;
    co_return product;
}

// The single-change path of create, update and delete. The update signal comes after the turn has
// ended, so readers woken by it find the new list.
QCoro::Task<void> ProductsCachedRepository::record(QString operation, QJsonObject data)
{
    const QString siteId = requireSiteId(m_container);
    SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
    // The local apply and the append happen inside the shop record's turn, so they never fall
    // between the read and the write of a replacement.
    co_await m_local.exclusive(siteId, [&] { return coordinator.recordChange(data, entityType, operation); });
    changed();
}

// Builds the event for a whole-product save: the product's JSON, plus what the sender needs under
// "_send". Shared rows and a shop's own rows take separate branches.
QJsonObject ProductsCachedRepository::stamped(Product product, bool creating, const ShopPrices& otherShopPrices) const
{
    // A shop's own row is replaced whole: the change carries the stamp it replaces, so its put
    // lands only over that copy. Shared rows are written field by field under their own conditions.
    if (product.sites) {
        QJsonObject data = product.toJson();
        if (!otherShopPrices.isEmpty()) {
            // Only the prices the manager changed: the copy's other prices may be stale.
            QJsonObject prices;
            // A price that is cleared is sent as a JSON null and not left out, which would mean
            // "not changed". Prices of 4.20 for B and none for C become {"B": 4.2, "C": null}, and
            // syncToRemote turns the null back into no price.
            for (auto price = otherShopPrices.cbegin(); price != otherShopPrices.cend(); ++price)
                prices.insert(price.key(), price.value() ? QJsonValue(*price.value()) : QJsonValue());
            data.insert(kSendKey, QJsonObject{{"prices", prices}});
        }
        return data;
    }
    // The device's list is what the till last read, with its own changes over it: the product
    // handed in may be an older copy.
    std::optional<QString> replaced = product.lastEdit;
    // The held row's stamp wins over the one in the product passed in; that one is used when the
    // device does not hold the row.
    if (const std::optional<Product> held = m_local.product(requireSiteId(m_container), product.id))
        replaced = held->lastEdit;
    // A create states that it replaces nothing, so its base has no stamp.
    const StampedBase base{.creating = creating, .stamp = creating ? std::nullopt : replaced};
    // The new stamp is derived from the replaced one as well as from the clock and user, and it
    // goes into the product, where the next change finds it as its base.
    product.lastEdit = nextEditStamp(m_container.read(clockProvider), m_container.read(currentUserIdProvider), replaced);
    QJsonObject data = product.toJson();
    data.insert(kSendKey, QJsonObject{{"base", base.toJson()}});
    return data;
}

QCoro::Task<void> ProductsCachedRepository::createProduct(Product product, bool applyAccountDefault,
                                                         ShopPrices otherShopPrices)
{
    // Settled before recording, because it may wait for the rule and the shops, and nothing may
    // suspend inside the record's turn.
    if (applyAccountDefault)
        product = co_await withAccountDefault(std::move(product));
    co_await record(kCreate, stamped(std::move(product), true, otherShopPrices));
}

QCoro::Task<void> ProductsCachedRepository::updateProduct(Product product, ShopPrices otherShopPrices)
{
    co_await record(kUpdate, stamped(std::move(product), false, otherShopPrices));
}

// A delete carries no "_send" part, so it goes out without a base version.
QCoro::Task<void> ProductsCachedRepository::deleteProduct(Product product) { co_await record(kDelete, product.toJson()); }

QCoro::Task<void> ProductsCachedRepository::upsertProduct(Product product, bool applyAccountDefault,
                                                         ShopPrices otherShopPrices)
{
    // Decided by the device's list alone, without asking the cloud: a product that is not held
    // here goes out as a create.
    const bool known = (co_await m_local.fetchProduct(requireSiteId(m_container), product.id)).has_value();
    if (known)
        co_await updateProduct(std::move(product), std::move(otherShopPrices));
    else
        co_await createProduct(std::move(product), applyAccountDefault, std::move(otherShopPrices));
}

// The event holds the whole changed product, which updates the device's list, while "fields" names
// what goes to the cloud. Both are made from the held row, so a product the device does not hold
// cannot be changed this way and throws.
QJsonObject ProductsCachedRepository::fieldChange(const QString& siteId, const QString& productId,
                                                  const ProductFieldChanges& changes) const
{
    const std::optional<Product> held = m_local.product(siteId, productId);
    if (!held)
        throw AppException(QStringLiteral("This product is no longer in the catalogue"));
    Product product = changes.appliedTo(*held, siteId);
    // The change lands only on the version this device holds; the rest of the row is not sent.
    const StampedBase base{.creating = false, .stamp = held->lastEdit};
    product.lastEdit =
        nextEditStamp(m_container.read(clockProvider), m_container.read(currentUserIdProvider), held->lastEdit);
    QJsonObject data = product.toJson();
    data.insert(kSendKey, QJsonObject{{"base", base.toJson()}, {"fields", changes.toJson()}});
    return data;
}

QCoro::Task<void> ProductsCachedRepository::updateFields(QString productId, ProductFieldChanges changes)
{
    co_await record(kUpdate, fieldChange(requireSiteId(m_container), productId, changes));
}

QCoro::Task<void> ProductsCachedRepository::writeBatch(QList<BatchWrite> writes)
{
    const QString siteId = requireSiteId(m_container);
    // Account defaults are worked out before the turn is taken, since they may wait on the
    // network. Field changes are left to the turn, where they can build on the current rows.
    for (BatchWrite& write : writes)
        if (write.created)
            write.created = co_await withAccountDefault(std::move(*write.created));
    SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
    // Each write is made from the rows as the batch's earlier writes left them.
    const auto inOne = [&]() -> QCoro::Task<void> {
        // Two changes to one product therefore chain: the second finds the stamp the first has
        // just set and uses it as its base.
        coordinator.recordChanges([&](const SyncCoordinator::ChangeRecorder& record) {
            for (const BatchWrite& write : writes) {
                if (write.created)
                    record(stamped(*write.created, true), entityType, kCreate);
                else
                    record(fieldChange(siteId, write.productId, write.changes), entityType, kUpdate);
            }
        });
        // Makes the lambda a coroutine, as exclusive() expects a task; nothing in it suspends.
        co_return;
    };
    co_await m_local.exclusive(siteId, inOne);
    // One update for the whole batch, however many writes it holds.
    changed();
}

// Gives each product its place in the list as its web order and writes just those whose number
// differs. Stored orders of 0, 2, 1 lead to two writes, the second product becoming 1 and the
// third 2. A product without an order is written too.
QCoro::Task<void> ProductsCachedRepository::reorderCategoryProductsWeb(QList<Product> products)
{
    for (int i = 0; i < products.size(); ++i) {
        if (products[i].sortWeb == i)
            continue;
        co_await updateProduct(products[i].copyWith({.sortWeb = [i] { return std::optional<int>(i); }}));
    }
}

// Changes the device's list without signalling readers or remembering the change; callers see to
// that. New changes and the replay after a refresh both come through here. An operation it does
// not know changes nothing.
void ProductsCachedRepository::applyToCache(const QString& siteId, const QString& operation, const QJsonObject& data)
{
    // A save the cloud refused stays off the list, whatever replays it before it leaves the log.
    if (const QJsonValue stamp = data.value("lastEdit"); stamp.isString() && m_refusedStamps.contains(stamp.toString()))
        return;
    if (operation == kCreate)
        m_local.append(siteId, Product::fromJson(data));
    else if (operation == kUpdate)
        m_local.put(siteId, Product::fromJson(data));
    else if (operation == kDelete)
        m_local.remove(siteId, data.value("id").toString());
}

// Applies a change now and returns the step to run once the write is committed. Remembering it
// earlier would let a later refresh put back a change that was never kept.
AfterCommit ProductsCachedRepository::applyAndRemember(const QString& operation, const QJsonObject& data)
{
    const QString siteId = requireSiteId(m_container);
    applyToCache(siteId, operation, data);
    // The time of the apply, not of the commit: replaceInTurn compares it with the start of a
    // fetch.
    const QDateTime at = m_container.read(clockProvider).now();
    // Memory follows the committed write.
    return [this, token = m_tasks.token(), change = Remembered{at, data, operation, siteId}] {
        // The repository may have gone between the apply and the commit, so the token is asked
        // before the member is used.
        if (!token.isCancelled())
            m_remembered.push_back(change);
    };
}

AfterCommit ProductsCachedRepository::applyCreate(const QJsonObject& data) { return applyAndRemember(kCreate, data); }
AfterCommit ProductsCachedRepository::applyUpdate(const QJsonObject& data) { return applyAndRemember(kUpdate, data); }
AfterCommit ProductsCachedRepository::applyDelete(const QJsonObject& data) { return applyAndRemember(kDelete, data); }

// Sends one queued event. An update with "fields" sends those fields, other saves put the product,
// and a delete removes it. A refusal by the row's condition ends the event here, since sending it
// again would meet the same refusal; other failures are raised to the caller.
QCoro::Task<void> ProductsCachedRepository::syncToRemote(SyncEvent event, CancellationToken)
{
    const Product product = Product::fromJson(event.data);
    const QJsonObject send = event.data.value(kSendKey).toObject();
    // Absent for shared rows and deletes, which are recorded without one.
    const std::optional<StampedBase> base = StampedBase::fromJson(send.value("base"));
    ShopPrices otherShopPrices;
    const QJsonObject prices = send.value("prices").toObject();
    for (auto price = prices.begin(); price != prices.end(); ++price)
        otherShopPrices.insert(price.key(), price->isDouble() ? std::optional(price->toDouble()) : std::nullopt);
    bool dropped = false;
    try {
        if (event.operation == kUpdate && send.value("fields").isObject()) {
            co_await m_remote.updateProductFields(product,
                                                  ProductFieldChanges::fromJson(send.value("fields").toObject()),
                                                  event.siteId, event.accountId, base.value_or(StampedBase{}));
        } else if (event.operation == kCreate || event.operation == kUpdate) {
            co_await m_remote.putProduct(product, event.siteId, event.accountId, event.operation == kCreate, base);
            // The other shops' prices follow the put, so when the put is refused the exception
            // skips them as well.
            if (product.sites && !otherShopPrices.isEmpty())
                co_await m_remote.setShopPrices(product, event.accountId, otherShopPrices);
        } else if (event.operation == kDelete)
            co_await m_remote.deleteProduct(product, event.accountId, event.siteId);
    } catch (const DynamoException& failure) {
        if (!isConditionRefusal(failure))
            throw;
        log(kSyncTag, QStringLiteral("Dropped an event the row no longer accepts"),
            QJsonObject{{"productId", product.id},
                        {"operation", event.operation},
                        {"shared", product.sites.has_value()},
                        {"error", failure.message().isEmpty() ? QString::fromUtf8(failure.what()) : failure.message()}});
        // Carried out of the handler as a flag, because C++ does not allow co_await inside a catch
        // block.
        dropped = true;
    }
    // A refused update is somebody's edit being lost, so the user is told. Refused creates and
    // deletes lead to a quiet refresh instead.
    if (dropped && event.operation == kUpdate) {
        co_await refused(product, event);
        co_return;
    }
    // The row another till changed or removed is read again, so this till shows what won.
    if (dropped && event.siteId == m_container.read(currentSiteIdProvider))
        startBackgroundSync(event.siteId);
}

// Settles an update the cloud turned down: keeps it off the list, tells the user, and shows the
// stored row in its place.
QCoro::Task<void> ProductsCachedRepository::refused(Product product, SyncEvent event)
{
    // Marked before the first wait, so a refresh that replays changes while the row is being read
    // does not bring the refused one back.
    if (product.lastEdit)
        m_refusedStamps.insert(*product.lastEdit);
    const CancellationToken alive = m_tasks.token();
    const QString name = product.name.trimmed().isEmpty() ? QStringLiteral("A product") : product.name.trimmed();
    // The reads are of the current shop; another shop's list takes the stored row at its refresh.
    const bool current = event.siteId == m_container.read(currentSiteIdProvider);
    std::optional<Product> stored;
    // Separates "could not be read" from "is not there": both leave `stored` empty, but only the
    // second may remove the row from the list.
    bool unread = !current;
    if (current) {
        try {
            if (!product.sites)
                stored = co_await m_remote.fetchProduct(product.id);
            else if (const std::optional<Product> row = co_await m_remote.fetchSharedProduct(product.id))
                stored = foldForSite(event.siteId, *row);
        } catch (...) {
            unread = true;
        }
    }
    if (!alive)
        co_return;
    m_container.read(productSaveRefusalsProvider.notifier())
        .add(name
             + (stored || unread ? QStringLiteral(" was changed on another till; your change was not saved")
                                 : QStringLiteral(" was removed on another till; your change was not saved")));
    // Without the stored row there is nothing to show in its place, so the current shop gets a
    // full refresh. Another shop's list is left alone.
    if (unread) {
        if (current)
            startBackgroundSync(event.siteId);
        co_return;
    }
    // The device shows what won.
    if (stored)
        m_local.put(event.siteId, *stored);
    else
        m_local.remove(event.siteId, product.id);
    changed();
}

// One run at a time: a call made during a run is dropped and not queued. Failures are logged and
// end here, and a later tick or request tries again.
QCoro::Task<void> ProductsCachedRepository::backgroundSync(QString siteId)
{
    if (m_syncing) {
        log(kSyncTag, QStringLiteral("Skipped - sync already in progress"));
        co_return;
    }
    // Set before the first wait, so a second call cannot get past the test above.
    m_syncing = true;
    const CancellationToken alive = m_tasks.token();
    const QDateTime fetchStart = m_container.read(clockProvider).now();
    std::exception_ptr failure;
    try {
        QList<Product> fetched = co_await fetchMerged(siteId);
        if (alive.isCancelled())
            co_return;
        const qsizetype count = fetched.size();
        // Unlike fillOnMiss, this stores an empty result too, so products removed elsewhere
        // disappear here even when none are left.
        co_await replaceCache(siteId, std::move(fetched), fetchStart);
        log(kSyncTag, QStringLiteral("Completed successfully"), QJsonObject{{"count", count}});
        changed();
    } catch (...) {
        failure = std::current_exception();
    }
    // Once the repository has gone, neither the log nor the flag may be touched. Otherwise the
    // flag is cleared after success and failure alike, or no later run could start.
    if (alive.isCancelled())
        co_return;
    if (failure)
        log(kSyncTag, QStringLiteral("Failed - will retry"), QJsonObject{{"error", failureText(failure)}});
    m_syncing = false;
}

void ProductsCachedRepository::startBackgroundSync(const QString& siteId) { m_tasks.start(backgroundSync(siteId)); }

// A refresh the caller waits for. It does not look at `m_syncing`, so it runs even beside a
// background one, and its failures reach the caller.
QCoro::Task<void> ProductsCachedRepository::refreshNow()
{
    const QString siteId = requireSiteId(m_container);
    const QDateTime fetchStart = m_container.read(clockProvider).now();
    const CancellationToken alive = m_tasks.token();
    QList<Product> fetched = co_await fetchMerged(siteId);
    if (!alive)
        co_return;
    co_await replaceCache(siteId, std::move(fetched), fetchStart);
    changed();
}

QCoro::Task<void> ProductsCachedRepository::shareProduct(Product product, QStringList siteIds)
{
    // Sharing, unlike the saves above, goes straight to the cloud and not through the queue, so it
    // needs a connection. The refresh afterwards brings the rewritten rows into the list, and a
    // failure of either step is raised.
    co_await m_remote.shareProduct(std::move(product), std::move(siteIds));
    co_await refreshNow();
}

QCoro::Task<void> ProductsCachedRepository::setCarriedSites(Product product, QStringList siteIds)
{
    co_await m_remote.setCarriedSites(std::move(product), std::move(siteIds));
    co_await refreshNow();
}

QCoro::Task<void> ProductsCachedRepository::unshareProduct(Product product)
{
    co_await m_remote.unshareProduct(std::move(product));
    co_await refreshNow();
}

std::shared_ptr<ProductsCachedRepository> makeProductsCachedRepository(Ref& ref)
{
    return std::make_shared<ProductsCachedRepository>(ref.container(), ref.watch(productsLocalRepositoryProvider),
                                                      ref.watch(productsRemoteRepositoryProvider));
}

// Drives the background refreshes of the current shop. A change of shop or of the app's activity
// runs it again from the top, which starts a refresh at once when there is a shop and the app is
// active.
QCoro::Task<void> productsRefreshTicker(Ref& ref, StreamSink<int> sink)
{
    const bool inactive = ref.watch(appIsInactiveProvider);
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    ProviderContainer& container = ref.container();
    // Held so that writers find the rule as last read; each tick reads it again.
    ref.listen(catalogueRuleProvider, [](const AsyncValue<CatalogueMode>&) {});
    // Drops the cached rule before sending the tick, so the listener above has it read again.
    const auto tickOut = [&container, sink](int tick) {
        container.invalidate(catalogueRuleProvider);
        sink.add(tick);
    };
    if (!siteId) {
        sink.add(0);
        co_return;
    }
    // Set up before the test for inactivity, so a requested refresh still runs while the app is
    // inactive; just the timer is left out then.
    ref.listen(refreshRequestProvider, [&container, id = *siteId](int) {
        container.read(productsCachedRepositoryProvider).startBackgroundSync(id);
    });
    if (inactive) {
        sink.add(0);
        co_return;
    }
    container.read(productsCachedRepositoryProvider).startBackgroundSync(*siteId);
    sink.add(0);   // the rule was read afresh with this run
    // Shared with the timer's function, which goes on after this coroutine has returned. The
    // stream gives 0 now, 1 after five minutes and 2 after ten.
    auto tick = std::make_shared<int>(0);
    auto timer = std::make_shared<TimerHandle>(container.read(clockProvider).repeating(kTickerPeriod, [&container, tickOut, tick] {
        // The shop is asked for at each tick and not captured, so a tick refreshes the shop that
        // is current at that time.
        if (const std::optional<QString> current = container.read(currentSiteIdProvider))
            container.read(productsCachedRepositoryProvider).startBackgroundSync(*current);
        tickOut(++*tick);
    }));
    // Stops the timer when this run is disposed of; without it, an old timer would keep ticking
    // beside the one of the next run.
    ref.onDispose([timer] { timer->cancel(); });
}

// Before a shop is chosen (at every start, signed out) the shop has no products: that is no
// failure, while every failure of a chosen shop's read still reaches the readers.
QCoro::Task<QList<Product>> productsList(Ref& ref)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    // Watched before the early return, so both dependencies are in place whichever way the
    // function ends.
    ref.watch(productsCacheUpdateNotifierProvider);
    if (!siteId)
        co_return QList<Product>{};
    ProductsCachedRepository& products = ref.watch(productsCachedRepositoryProvider);
    co_return co_await products.fetchProducts();
}

QCoro::Task<QList<Product>> productsSearch(Ref& ref, const ProductSearch& search)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    ref.watch(productsCacheUpdateNotifierProvider);
    const QString query = search.query;
    QList<Product> found;
    if (siteId) {
        ProductsCachedRepository& products = ref.watch(productsCachedRepositoryProvider);
        QList<Product> shops = co_await products.searchProducts(search.categories, query);
        found = std::move(shops);
    }
    // The built-in products are offered whether or not a shop is chosen, and the category filter
    // does not apply to them.
    found.append(SystemProducts::all());
    if (query.trimmed().isEmpty())
        co_return found;
    // Filters by name alone. The shop's products have passed this test already and pass it again;
    // the step is there for the built-in ones.
    co_return filterProducts(found, std::nullopt, query);
}

QCoro::Task<std::optional<Product>> productById(Ref& ref, const QString& id)
{
    // Ids of built-in products are answered without a shop or a repository.
    if (id.startsWith(QStringLiteral("SYS#")))
        co_return SystemProducts::byId(id);
    // Watched for the dependency alone: the same id can mean another row, or none, in the next
    // shop.
    ref.watch(currentSiteIdProvider);
    ProductsCachedRepository& products = ref.watch(productsCachedRepositoryProvider);
    co_return co_await products.fetchProduct(id);
}

}  // namespace brelvo
