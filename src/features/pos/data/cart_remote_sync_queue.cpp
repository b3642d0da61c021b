/*
 * Carries order upserts and deletes from the till to the remote repository by way of the sync
 * event log. The enqueue methods record a change, applyUpdate and applyDelete bring the device's
 * copy of the order in line once it has committed, and syncToRemote sends it. A refused order goes
 * to the kept store and holds back its own later changes until retryKept queues them again in
 * order. Queries such as queuedCart and pendingOrderCount read the same queued and kept changes.
 * Rows in older forms are brought over by rekeySiteChains and moveLegacyRecords, which
 * flushPending runs before it drains the queue.
 */
#include "features/pos/data/cart_remote_sync_queue.h"

#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "core/session/current_session.h"
#include "exceptions/format_exception.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "utils/date_extensions.h"
#include "utils/json_fields.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

namespace {

// An empty text counts as absent.
std::optional<QString> queuedRecordText(const QJsonObject& record, const QString& key)
{
    std::optional<QString> text = JsonFields(record, kTolerantJson).optional<QString>(key);
    return text && !text->isEmpty() ? text : std::nullopt;
}

// The row's own time wins; a row without a usable one counts as written now.
QDateTime writtenAt(const QJsonObject& record, const Clock& clock)
{
    return JsonFields(record, kTolerantJson)
        .optionalLocalTime(QStringLiteral("ts"), clock.timeZone())
        .value_or(clock.now());
}

// A failed copy is logged and goes no further, since the change itself does not depend on it.
void skippedCopy(const QString& why)
{
    qCDebug(lcPos).noquote() << QStringLiteral("CartRemoteSyncQueue: recent orders copy skipped: ") + why;
}

// The order an upsert carries, or none for a delete or a text that does not decode.
std::optional<Cart> carriedCart(const SyncEvent& event, const Clock& clock)
{
    const QJsonValue text = event.data.value(QStringLiteral("cart"));
    // The order travels as JSON text inside the event and not as a nested object, so a value that
    // is no string means no order.
    if (!text.isString())
        return std::nullopt;
    try {
        return Cart::fromJson(text.toString().toUtf8(), clock);
    } catch (...) {
        // Swallowed so that a scan over many events gets past a bad one. syncToRemote decodes
        // again when it needs the error.
        return std::nullopt;
    }
}

// Writes the form that queuedEdit reads back, so the two must change together. A part the edit
// lacks gets no key: an edit with nothing in it gives just "op" and "cart".
QJsonObject upsertData(const QString& cartJson, const OrderEdit& edit)
{
    QJsonObject data{{QStringLiteral("op"), QStringLiteral("upsert")}, {QStringLiteral("cart"), cartJson}};
    // One entry goes under "tx" as a single text, two or more go under "txs" as an array, never
    // both. The legacy rows use "tx" as well.
    if (edit.entries.size() == 1) {
        data.insert("tx", QString::fromUtf8(edit.entries.first().toJson()));
    } else if (!edit.entries.isEmpty()) {
        QJsonArray entries;
        for (const CustomerTransaction& entry : edit.entries)
            entries.append(QString::fromUtf8(entry.toJson()));
        data.insert("txs", entries);
    }
    // An empty list is still written, so "empty" and "not given" stay different after the round
    // trip.
    if (edit.changed)
        data.insert("changed", QJsonArray::fromStringList(*edit.changed));
    if (edit.lines)
        data.insert("lines", QJsonObject{{"put", QJsonArray::fromStringList(edit.lines->put)},
                                         {"removed", QJsonArray::fromStringList(edit.lines->removed)}});
    if (!edit.removedPayments.isEmpty()) {
        QJsonArray removed;
        for (const CartPayment& payment : edit.removedPayments)
            removed.append(QString::fromUtf8(QJsonDocument(payment.toMap()).toJson(QJsonDocument::Compact)));
        data.insert("remove", removed);
    }
    return data;
}

// What a queued upsert carries beside the order; a text that cannot be read fails the send.
OrderEdit queuedEdit(const QJsonObject& data, const Clock& clock)
{
    OrderEdit edit;
    if (const QJsonValue tx = data.value(QStringLiteral("tx")); tx.isString())
        edit.entries.append(CustomerTransaction::fromJson(tx.toString().toUtf8()));
    // A missing key gives an empty array, so the loop needs no test of its own.
    for (const QJsonValue& tx : data.value(QStringLiteral("txs")).toArray())
        edit.entries.append(CustomerTransaction::fromJson(tx.toString().toUtf8()));
    // A missing key leaves the optional unset, which is not the same as an empty list.
    if (const QJsonValue changed = data.value(QStringLiteral("changed")); changed.isArray())
        edit.changed = JsonFields(data, kTolerantJson).texts(QStringLiteral("changed"));
    if (const QJsonValue lines = data.value(QStringLiteral("lines")); lines.isObject()) {
        const JsonFields changes(lines.toObject(), kTolerantJson);
        edit.lines =
            OrderEdit::LineChanges{changes.texts(QStringLiteral("put")), changes.texts(QStringLiteral("removed"))};
    }
    for (const QJsonValue& text : data.value(QStringLiteral("remove")).toArray()) {
        const QJsonDocument payment = QJsonDocument::fromJson(text.toString().toUtf8());
        // QJsonDocument::fromJson returns a null document for bad text and does not throw, so the
        // failure has to be raised here.
        if (!payment.isObject())
            throw FormatException(QStringLiteral("A removed payment that is no JSON object"));
        edit.removedPayments.append(CartPayment::fromMap(payment.object(), clock));
    }
    return edit;
}

// A payment that names no register is filed under `registerId`: the row's key needs one.
bool fillRegisters(Cart& cart, const std::optional<QString>& registerId)
{
    // Becomes true when at least one payment was given a register; a cart that needed nothing also
    // returns false, which retryKept relies on.
    bool filled = false;
    for (CartPayment& payment : cart.payments) {
        if (payment.registerId)
            continue;
        // With no register to give, the first unnamed payment ends the loop, so the cart is left
        // unchanged.
        if (!registerId || registerId->isEmpty())
            return false;
        payment.registerId = registerId;
        filled = true;
    }
    return filled;
}

bool lacksRegister(const Cart& cart)
{
    return std::any_of(cart.payments.begin(), cart.payments.end(),
                       [](const CartPayment& payment) { return !payment.registerId; });
}

// The id inside the carried order comes first. A delete, or an order that does not decode, falls
// back to "cartId", and with neither the result is empty.
QString keptOrderId(const SyncEvent& event, const Clock& clock)
{
    if (std::optional<Cart> cart = carriedCart(event, clock))
        return cart->id;
    return event.data.value(QStringLiteral("cartId")).toString();
}

bool isDelete(const SyncEvent& event)
{
    return event.data.value(QStringLiteral("op")).toString() == QStringLiteral("delete");
}

}  // namespace

CartRemoteSyncQueue::CartRemoteSyncQueue(ProviderContainer& container) : m_container(container) {}

QCoro::Task<void> CartRemoteSyncQueue::enqueueUpsert(Cart cart, OrderEdit edit)
{
    const QString json = QString::fromUtf8(cart.toJson());
    co_await enqueueUpsertJson(cart, json, std::move(edit));
}

// Lets a caller that already has the JSON pass it on without encoding it again. cartJson must be
// the text of this same cart, because the cart's id and timestamp are filed with it.
QCoro::Task<void> CartRemoteSyncQueue::enqueueUpsertJson(const Cart& cart, const QString& cartJson, OrderEdit edit)
{
    QJsonObject data = upsertData(cartJson, edit);
    // Set before recording so that applyUpdate can find the id and timestamp of the text and need
    // not decode it.
    m_lastQueued = Queued{cartJson, cart.id, cart.timestamp};
    try {
        co_await record(std::move(data), QStringLiteral("update"), cart.id);
    } catch (...) {
        // Cleared on failure as well as on success: it describes just the change being recorded.
        m_lastQueued.reset();
        throw;
    }
    m_lastQueued.reset();
}

// A delete carries no order, so its id goes under "cartId", where the readers look when there is
// no cart to decode.
QCoro::Task<void> CartRemoteSyncQueue::enqueueDelete(QString cartId)
{
    const QJsonObject data{{QStringLiteral("op"), QStringLiteral("delete")}, {QStringLiteral("cartId"), cartId}};
    co_await record(data, QStringLiteral("delete"), cartId);
}

QCoro::Task<void> CartRemoteSyncQueue::record(QJsonObject data, QString operation, QString orderId)
{
    // An order's changes share its id as their record id: each order's go strictly in order,
    // different orders' side by side.
    SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
    co_await coordinator.recordChange(std::move(data), entityType, std::move(operation), std::move(orderId));
}

// Returns the work to run after the commit, or nothing when the change holds no order text or no
// site is selected.
AfterCommit CartRemoteSyncQueue::applyUpdate(const QJsonObject& data)
{
    const QJsonValue text = data.value(QStringLiteral("cart"));
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!text.isString() || !siteId)
        return {};
    // The copy is written after the change committed: it never blocks recording. It keeps the
    // queued text as it is rather than decoding and writing the order again.
    std::optional<Queued> known;
    // Another enqueue may have replaced m_lastQueued during a wait, so its id and timestamp count
    // just when the text is identical.
    if (m_lastQueued && m_lastQueued->json == text.toString())
        known = m_lastQueued;
    // The closure runs after this call has returned, so it copies the text, the site and the known
    // values and does not refer to data.
    return [container = &m_container, json = text.toString(), site = *siteId, known] {
        container->read(appTasksProvider).start([container, json, site, known]() -> QCoro::Task<void> {
            try {
                OrdersLocalCache& cache = container->read(ordersLocalCacheProvider);
                if (known)
                    co_await cache.putJson(site, json, known->id, known->timestamp);
                else
                    co_await cache.putJson(site, json);
            } catch (const std::exception& failure) {
                skippedCopy(QString::fromUtf8(failure.what()));
            }
        });
    };
}

// Works like applyUpdate but needs no site, because the copy is removed by order id alone.
AfterCommit CartRemoteSyncQueue::applyDelete(const QJsonObject& data)
{
    const QJsonValue cartId = data.value(QStringLiteral("cartId"));
    if (!cartId.isString())
        return {};
    return [container = &m_container, id = cartId.toString()] {
        container->read(appTasksProvider).start([container, id]() -> QCoro::Task<void> {
            try {
                co_await container->read(ordersLocalCacheProvider).remove(id);
            } catch (const std::exception& failure) {
                skippedCopy(QString::fromUtf8(failure.what()));
            }
        });
    };
}

// Made on first use and then shared by later sends. Its site callback answers none because the
// sends pass the event's own site.
std::shared_ptr<CartsRemoteRepository> CartRemoteSyncQueue::writer()
{
    // One writer for every site: it keeps what it last saw of each order across sends.
    if (!m_writer)
        m_writer = makeCartsRemoteRepository(m_container, [] { return std::optional<QString>(); });
    return m_writer;
}

// Read afresh on each call, so a change of register counts from the next send or retry.
std::optional<QString> CartRemoteSyncQueue::deviceRegister() const
{
    return m_container.read(currentRegisterIdProvider);
}

// Sends one queued change. An order the repository refuses as not writable is put aside and the
// call returns normally; other failures of the upsert leave as exceptions.
QCoro::Task<void> CartRemoteSyncQueue::syncToRemote(SyncEvent event, CancellationToken cancel)
{
    const QString op = event.data.value(QStringLiteral("op")).toString();
    const std::shared_ptr<CartsRemoteRepository> repository = writer();
    const Clock& clock = m_container.read(clockProvider);
    if (op != QStringLiteral("upsert") && op != QStringLiteral("delete")) {
        qCWarning(lcPos).noquote() << QStringLiteral("CartRemoteSyncQueue: dropping unknown op ") + op;
        co_return;
    }
    // An order's changes go in the order they were made: behind a kept change, a later one waits
    // kept too, and both go again together.
    const std::optional<Cart> carried = carriedCart(event, clock);
    const QString orderId = carried ? carried->id : event.data.value(QStringLiteral("cartId")).toString();
    // Deletes are tested too: one sent ahead of a kept upsert would let the order come back when
    // that upsert is retried.
    if (hasKept(orderId)) {
        putAside(event, orderId, waitsBehindKept);
        co_return;
    }
    if (op == QStringLiteral("delete")) {
        co_await repository->deleteCart(orderId, event.siteId, cancel);
        co_return;
    }
    const QString sentJson = event.data.value(QStringLiteral("cart")).toString();
    // One that did not decode above fails the send here, with the decoder's own words.
    const Cart sent = carried ? *carried : Cart::fromJson(sentJson.toUtf8(), clock);
    // The copy gets the missing registers while sent stays as it was queued, so the comparison
    // further down can see a register that was filled in.
    Cart cart = sent;
    const OrderEdit edit = queuedEdit(event.data, clock);
    // A payment row is filed under its register: one the payment does not name is this till's.
    fillRegisters(cart, deviceRegister());
    Cart stored;
    try {
        // Just the refusal of the order is caught here. A network failure, for example, must not
        // end up in the kept store, where the change would wait for a retry.
        stored = co_await repository->upsertCart(cart, edit, event.siteId, cancel);
    } catch (const OrderNotWritableException& refused) {
        putAside(event, orderId, refused.userMessage());
        co_return;
    }
    // A later change has already put a newer copy on the device. Writing this answer would lay the
    // older state over it and report that state to the listeners.
    if (cancel.isCancelled() || changedLater(event, cart.id))
        co_return;
    // The device's copy of the order was written from the queued text; it is written again only
    // when the stored order holds more (another till's payments or status, a register filled in).
    Cart unstamped = stored;
    // Takes lastEdit out of the comparison, so an order that differs in that field alone is not
    // written again. The order that gets written is stored, with its own lastEdit.
    unstamped.lastEdit = sent.lastEdit;
    if (unstamped != sent) {
        try {
            co_await m_container.read(ordersLocalCacheProvider).put(event.siteId, stored);
        } catch (const std::exception& failure) {
            // The order has reached the repository by now, so a failed local copy does not fail
            // the send.
            skippedCopy(QString::fromUtf8(failure.what()));
        }
    }
    // Listeners get the text exactly as it was queued, which lets them match the answer to the
    // change they made.
    tellStored(sentJson, stored);
}

// The returned handle is the subscription. The list holds it weakly, so the listener stops being
// called once the caller drops the last copy.
std::shared_ptr<void> CartRemoteSyncQueue::onStored(StoredListener listener)
{
    auto handle = std::make_shared<int>(0);
    m_storedListeners.emplace_back(handle, std::move(listener));
    return handle;
}

void CartRemoteSyncQueue::tellStored(const QString& sentJson, const Cart& stored)
{
    std::erase_if(m_storedListeners, [](const auto& listener) { return listener.first.expired(); });
    // The loop runs over a copy because a listener may subscribe another one and so change the
    // list during the round.
    const auto listeners = m_storedListeners;
    for (const auto& [alive, listener] : listeners)
        if (!alive.expired())
            listener(sentJson, stored);
}

// Tells whether the same order has another change queued after this event.
bool CartRemoteSyncQueue::changedLater(const SyncEvent& event, const QString& cartId)
{
    // The log's index answers for the changes that carry their order's id; only one queued
    // under its site or under no key, by an earlier version, is read to find its order.
    const Clock& clock = m_container.read(clockProvider);
    LocalEventLog& log = m_container.read(localEventLogProvider);
    // With a store key the index can settle most of it: a later change under the order's key means
    // yes, and no later unkeyed change means no. Just what is left over needs the visit below.
    if (event.storeKey) {
        if (log.hasChangeAfter(entityType + QLatin1Char('/') + cartId, *event.storeKey))
            return true;
        if (!log.hasUnkeyedOrderAfter(*event.storeKey))
            return false;
    }
    // An event with a store key hands that key to the visit, so what is visited counts as later
    // from the start. Without one, counting begins once the event itself has been passed.
    bool after = event.storeKey.has_value();
    bool later = false;
    log.visitPending(std::nullopt, entityType, [&](SyncEvent&& other) {
        if (other.id == event.id) {
            after = true;
            return true;
        }
        // A record id equal to the site id is the older key and says nothing about the order, so
        // such a row is decoded to learn its order. A row with a real order id is compared without
        // decoding.
        if (after && (other.recordId == cartId || ((!other.recordId || *other.recordId == other.siteId)
                                                   && keptOrderId(other, clock) == cartId)))
            later = true;
        return !later;
    }, event.storeKey);
    return later;
}

// Stores the whole event with the error and the order id beside it, so that kept() can rebuild the
// change and retryKept can queue it again.
void CartRemoteSyncQueue::putAside(const SyncEvent& event, const QString& orderId, const QString& error)
{
    const QString message = QStringLiteral("An order could not be saved and was set aside on this device: ") + error;
    QJsonObject kept = event.toStored();
    kept.insert(QStringLiteral("error"), error);
    kept.insert(QStringLiteral("orderId"), orderId);
    // Stored before it is announced and outside the try below: if this fails, the exception leaves
    // and nobody is told that the change was kept.
    m_container.read(localEventLogProvider).database().add(LocalEventLog::keptStore, kept);
    qCWarning(lcPos).noquote() << QStringLiteral("CartRemoteSyncQueue: ") + message;
    if (error == waitsBehindKept)
        return;   // the change it waits behind was announced
    // The change is already stored, so a notice that cannot be given is logged and does not fail
    // the send.
    try {
        SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
        emit coordinator.notices().changeSetAside(event, message,
                                                  QJsonObject{{"eventId", event.id}, {"entityType", event.entityType}});
    } catch (const std::exception& failure) {
        qCWarning(lcPos).noquote() << QStringLiteral("CartRemoteSyncQueue: notification skipped: ")
                                          + QString::fromUtf8(failure.what());
    }
}

bool CartRemoteSyncQueue::hasKept(const QString& orderId)
{
    // The log's tally counts the kept orders: a send with none kept reads nothing.
    try {
        if (m_container.read(localEventLogProvider).keptOrderCount() == 0)
            return false;
    } catch (...) {
        // A log that cannot be read counts as holding nothing, and the send goes on.
        return false;
    }
    const QList<Kept> held = kept();
    return std::any_of(held.begin(), held.end(), [&](const Kept& change) { return change.orderId == orderId; });
}

// Rebuilds the kept changes in the order the store returns them. retryKept queues them in that
// same order.
QList<CartRemoteSyncQueue::Kept> CartRemoteSyncQueue::kept()
{
    QList<Kept> found;
    LocalEventLog* log = nullptr;
    try {
        log = &m_container.read(localEventLogProvider);
    } catch (...) {
        return found;
    }
    const Clock& clock = m_container.read(clockProvider);
    for (const Record<qint64>& stored : log->database().find(LocalEventLog::keptStore)) {
        const QJsonObject record = stored.value.toObject();
        Kept held{stored.key, {}, record.value(QStringLiteral("error")).toString(),
                  record.value(QStringLiteral("orderId")).toString()};
        try {
            held.event = SyncEvent::fromStored(record, clock.timeZone());
        } catch (...) {
            continue;   // kept as it is: nothing reads it back
        }
        // A row without an order id of its own gets it from the event it holds.
        if (held.orderId.isEmpty())
            held.orderId = keptOrderId(held.event, clock);
        found.append(held);
    }
    return found;
}

// Filters by type and leaves the coordinator's order as it is. queuedCart and unsentCarts rely on
// older changes coming first.
QList<SyncEvent> CartRemoteSyncQueue::pending()
{
    QList<SyncEvent> carts;
    for (const SyncEvent& event : m_container.read(syncCoordinatorProvider).getPending())
        if (event.entityType == entityType)
            carts.append(event);
    return carts;
}

// Collects the customer's account entries that are still waiting on this device for the current
// site, from kept changes as well as queued ones.
QList<CustomerTransaction> CartRemoteSyncQueue::queuedAccountEntries(const QString& customerId)
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    const Clock& clock = m_container.read(clockProvider);
    QList<SyncEvent> events;
    // Kept changes go first, and seen lets the first copy of an id win, so an entry found in both
    // places is returned once.
    for (const Kept& held : kept())
        events.append(held.event);
    events.append(pending());
    QList<CustomerTransaction> entries;
    QSet<QString> seen;
    for (const SyncEvent& event : events) {
        // With no site selected the optional is empty and equals no event's site, so the result is
        // empty.
        if (event.siteId != siteId || isDelete(event))
            continue;
        OrderEdit edit;
        try {
            edit = queuedEdit(event.data, clock);
        } catch (...) {
            continue;  // the send will fail on it too, and say so
        }
        for (const CustomerTransaction& entry : edit.entries)
            if (entry.customerId == customerId && !seen.contains(entry.id)) {
                seen.insert(entry.id);
                entries.append(entry);
            }
    }
    return entries;
}

// Returns the rows as they are stored, including those that kept() passes over because they do not
// decode.
QList<QJsonObject> CartRemoteSyncQueue::setAside()
{
    QList<QJsonObject> found;
    for (const Record<qint64>& stored : m_container.read(localEventLogProvider).database().find(LocalEventLog::keptStore))
        found.append(stored.value.toObject());
    return found;
}

// With all set, everything kept() returns goes back; otherwise an order goes when this device can
// now supply a register one of its payments lacks. The result counts changes, not orders: an order
// with three kept changes, one of them fillable, moves all three and returns 3.
int CartRemoteSyncQueue::retryKept(bool all)
{
    const QList<Kept> held = kept();
    if (held.isEmpty())
        return 0;
    const Clock& clock = m_container.read(clockProvider);
    const std::optional<QString> registerId = deviceRegister();
    // An order goes back whole, in order, when any of its changes may now be written.
    QSet<QString> going;
    for (const Kept& change : held) {
        if (all) {
            going.insert(change.orderId);
            continue;
        }
        std::optional<Cart> cart = carriedCart(change.event, clock);
        // A trial on a decoded copy: the kept text is not altered, and syncToRemote fills the
        // register again when it sends.
        if (cart && lacksRegister(*cart) && fillRegisters(*cart, registerId))
            going.insert(change.orderId);
    }
    if (going.isEmpty())
        return 0;
    SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
    DocumentDatabase& database = m_container.read(localEventLogProvider).database();
    int moved = 0;
    // Walks the list and not the set, because a QSet has no order and an order's changes must be
    // queued in theirs.
    for (const Kept& change : held) {
        if (!going.contains(change.orderId))
            continue;
        const SyncEvent& event = change.event;
        // The append and the removal are one transaction: the change is in one place or the other.
        database.transaction([&] {
            // Queued under the order's id so that its changes follow one another. The site and the
            // timestamp stay those of the original change.
            coordinator.adoptQueued(event.data, event.operation, change.orderId, event.siteId, event.siteName,
                                    event.timestamp);
            database.remove(LocalEventLog::keptStore, change.key);
        });
        ++moved;
    }
    qCInfo(lcPos).noquote() << QStringLiteral("CartRemoteSyncQueue: %1 kept order changes sent again").arg(moved);
    return moved;
}

// Finds the newest queued state of one order by reading from the back. Two queued upserts give the
// second; an upsert followed by a delete gives none.
std::optional<Cart> CartRemoteSyncQueue::queuedCart(const QString& cartId)
{
    const Clock& clock = m_container.read(clockProvider);
    const QList<SyncEvent> events = pending();
    for (auto event = events.crbegin(); event != events.crend(); ++event) {
        // A queued delete is the order's last word: it is not offered again.
        if (isDelete(*event) && event->data.value(QStringLiteral("cartId")).toString() == cartId)
            return std::nullopt;
        if (std::optional<Cart> cart = carriedCart(*event, clock); cart && cart->id == cartId)
            return cart;
    }
    return std::nullopt;
}

// Replays the current site's queue from the oldest change on: an upsert replaces the earlier
// version and a delete takes the order out. Upsert, delete, upsert leaves the last version.
QHash<QString, Cart> CartRemoteSyncQueue::unsentCarts()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    const Clock& clock = m_container.read(clockProvider);
    QHash<QString, Cart> carts;
    for (const SyncEvent& event : pending()) {
        if (event.siteId != siteId)
            continue;
        if (isDelete(event))
            carts.remove(event.data.value(QStringLiteral("cartId")).toString());
        else if (std::optional<Cart> cart = carriedCart(event, clock))
            carts.insert(cart->id, *cart);
    }
    return carts;
}

// Counts orders and not changes: three queued changes to one order count as 1, and so does an
// order that is both queued and kept. Deletes count too. Without a siteId all sites are counted.
int CartRemoteSyncQueue::pendingOrderCount(const std::optional<QString>& siteId)
{
    const Clock& clock = m_container.read(clockProvider);
    QSet<QString> ids;
    for (const SyncEvent& event : pending()) {
        if (siteId && event.siteId != *siteId)
            continue;
        if (std::optional<Cart> cart = carriedCart(event, clock))
            ids.insert(cart->id);
        else if (const QJsonValue id = event.data.value(QStringLiteral("cartId")); id.isString())
            ids.insert(id.toString());
    }
    // A kept sale has not reached the cloud either.
    for (const Kept& change : kept())
        if (!siteId || change.event.siteId == *siteId)
            ids.insert(change.orderId);
    return static_cast<int>(ids.size());
}

// Gives rows keyed by their site, or by nothing, their order's id as key, so one chain per site
// becomes one per order. Does its work once in the life of the queue object.
void CartRemoteSyncQueue::rekeySiteChains()
{
    if (m_rekeyed)
        return;
    LocalEventLog* log = nullptr;
    try {
        log = &m_container.read(localEventLogProvider);
    } catch (...) {
        return;   // no local database open yet
    }
    const Clock& clock = m_container.read(clockProvider);
    QList<std::pair<SyncEvent, QString>> rekeyed;
    for (const SyncEvent& event : pending()) {
        // A record id other than the site's is taken as the order's own and needs no change.
        if (event.recordId && *event.recordId != event.siteId)
            continue;
        // A row that yields no order id cannot be keyed by one and stays as it is.
        if (const QString orderId = keptOrderId(event, clock); !orderId.isEmpty())
            rekeyed.append({event, orderId});
    }
    if (!rekeyed.isEmpty()) {
        log->rekey(rekeyed);
        qCInfo(lcPos).noquote() << QStringLiteral("CartRemoteSyncQueue: %1 queued order changes keyed by their order")
                                       .arg(rekeyed.size());
    }
    // Set last, so a missing database or an exception above leaves it unset and the next call
    // tries again.
    m_rekeyed = true;
}

// Just fills the queue: unlike flushPending, it neither wakes the coordinator nor waits for the
// changes to be sent.
QCoro::Task<void> CartRemoteSyncQueue::moveLegacyQueue()
{
    rekeySiteChains();
    moveLegacyRecords();
    // Staff asked for everything to go now: every kept order is tried again.
    retryKept(true);
    co_return;
}

// Puts what can go into the queue first, so that the drain at the end covers it. Kept orders
// return here just when a missing register can now be filled in; the others would probably be
// refused again.
QCoro::Task<void> CartRemoteSyncQueue::flushPending()
{
    rekeySiteChains();
    moveLegacyRecords();
    retryKept(false);
    SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
    coordinator.wake();
    co_await coordinator.drain();
}

// Moves the writes of the older store into the event log and removes them there one by one.
// Returns how many were moved, 0 when there is no database or nothing to move.
int CartRemoteSyncQueue::moveLegacyRecords()
{
    LocalEventLog* log = nullptr;
    try {
        log = &m_container.read(localEventLogProvider);
    } catch (...) {
        return 0;  // no local database open yet: the writes stay for the next run
    }
    DocumentDatabase& database = log->database();
    const QList<Record<qint64>> records = database.find(legacyStore);
    if (records.isEmpty())
        return 0;
    SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
    const Clock& clock = m_container.read(clockProvider);
    const std::optional<QString> currentSite = m_container.read(currentSiteIdProvider);
    int moved = 0;
    for (const Record<qint64>& stored : records) {
        const QJsonObject record = stored.value.toObject();
        // The row's own site wins, and the current site stands in for a row that names none.
        std::optional<QString> site = queuedRecordText(record, QStringLiteral("siteId"));
        if (!site)
            site = currentSite;
        if (!site || site->isEmpty())
            break;  // nobody knows where it belongs; it and the later ones wait for a site
        QJsonObject data;
        for (const char* key : {"op", "cart", "tx", "remove", "cartId"}) {
            const QJsonValue value = record.value(QLatin1String(key));
            // Null values are left out like missing ones, so the new event holds just keys that
            // carry something.
            if (!value.isUndefined() && !value.isNull())
                data.insert(QLatin1String(key), value);
        }
        // Whatever is not a delete is recorded as "update", the same operation enqueueUpsert uses.
        const QString operation = record.value(QStringLiteral("op")).toString() == QStringLiteral("delete")
                                      ? QStringLiteral("delete")
                                      : QStringLiteral("update");
        // The append and the removal are one transaction, so a crash in between neither loses
        // the write nor sends it twice.
        SyncEvent moving;
        // A bare event with nothing but the data is enough for keptOrderId, which reads no other
        // field.
        moving.data = data;
        const QString orderId = keptOrderId(moving, clock);
        database.transaction([&] {
            coordinator.adoptQueued(data, operation, orderId, *site, queuedRecordText(record, QStringLiteral("siteName")),
                                    writtenAt(record, clock));
            database.remove(legacyStore, stored.key);
        });
        ++moved;
    }
    qCDebug(lcPos).noquote() << QStringLiteral("CartRemoteSyncQueue: moved %1 writes across").arg(records.size());
    return moved;
}

// Creating the queue also registers it with the coordinator under its entity type, so this
// provider must be read before the coordinator can hand it changes. If registration fails the
// queue is returned all the same, and its readers still get an object.
const Provider<CartRemoteSyncQueue> cartRemoteSyncQueueProvider{[](Ref& ref) {
    auto queue = std::make_shared<CartRemoteSyncQueue>(ref.container());
    try {
        ref.read(syncCoordinatorProvider).registerRepository(CartRemoteSyncQueue::entityType, queue, true);
    } catch (const std::exception& failure) {
        // No local database yet: nothing can be queued or sent, and the move does nothing.
        qCWarning(lcPos).noquote() << QStringLiteral("CartRemoteSyncQueue: not registered: ")
                                          + QString::fromUtf8(failure.what());
    }
    return queue;
}};

}  // namespace brelvo
