/*
 * Carries out the changes to the till's current cart. An edit runs through m_queue, takes a copy
 * from fetchCart, alters it and hands it to setCart, which writes the local record, replaces
 * m_cart and queues the upload with a description of what changed. Steps whose result the cloud
 * already has, or does not carry, use writeLocal and set m_cart themselves. Audit entries, stock
 * postings and returned codes run beside the edit on m_tasks, so their failure is logged and the
 * sale goes on.
 */
#include "features/pos/services/cart_service.h"

#include "core/audit/audit_service.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/deadline.h"
#include "core/session/loaded_site.h"
#include "exceptions/app_exception.h"
#include "features/inventory/services/stock/stock_posting_service.h"
#include "features/online/data/till_codes_repository.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/cart_audit_metadata.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/carts_list_providers.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/record_copy.h"

#include <QSet>

namespace brelvo {

namespace {

// Takes the task and the id by value so that both live as long as this coroutine. A failure ends
// here as a debug message and does not reach the handler of m_tasks.
QCoro::Task<void> reportStockPosting(QCoro::Task<void> posting, QString cartId)
{
    try {
        co_await std::move(posting);
    } catch (...) {
        qCDebug(lcPos).noquote() << QStringLiteral("Stock posting failed for ") + cartId + QStringLiteral(": ")
                                        + ErrorLogger::errorText(std::current_exception());
    }
}

// None and zero are different here: going from no discount to a discount of 0 counts as a change.
bool sameDiscount(const std::optional<double>& a, const std::optional<double>& b)
{
    return a == b;
}

}  // namespace

CartService::CartService(ProviderContainer& container)
    : m_container(container), m_tasks([](std::exception_ptr failure) {
          // Receives what a background task throws; nobody awaits those tasks, so this log line is
          // the one trace of such a failure.
          qCWarning(lcPos).noquote() << QStringLiteral("CartService: ") + ErrorLogger::errorText(failure);
      })
{
}

// ---- internal steps ----

QCoro::Task<Cart> CartService::fetchCart()
{
    // A copy made here: QCoro's co_return moves from a non-const lvalue, which would empty the cart.
    if (m_cart)
        co_return Cart(*m_cart);
    Cart stored = co_await m_container.read(currentCartLocalRepositoryProvider).fetchCart();
    // Other code may have set m_cart while the read was suspended. That cart is the newer one, so
    // it is kept and returned in place of the record just read.
    if (!m_cart)
        m_cart = stored;
    co_return Cart(*m_cart);
}

// Touches neither m_cart nor the upload queue. Callers set m_cart after awaiting this, so a failed
// write leaves the cart in memory as it was.
QCoro::Task<void> CartService::writeLocal(const Cart& cart)
{
    co_await m_container.read(currentCartLocalRepositoryProvider).setCart(cart);
}

QCoro::Task<Cart> CartService::setCart(Cart cart, QList<CustomerTransaction> entries, std::optional<Cart> before)
{
    // The current cart serves as the starting point when it is the same order. joinOrder passes
    // its own, because the order it changes is not the current one yet. With neither, the edit
    // lists no changed fields.
    if (!before && m_cart && m_cart->id == cart.id)
        before = m_cart;
    OrderEdit edit{.changed = before ? OrderEdit::changedBetween(*before, cart) : QStringList{},
                   .entries = std::move(entries)};
    if (before)
        edit.lines = OrderEdit::linesBetween(before->items, cart.items);
    // An offer owns the discount: it is worked out again from the lines as they are now and
    // replaces what stood there. An offer worth 5.00 sets an amount of 5.00; one that no longer
    // takes anything off clears the discount. This has to come before the cart is turned into
    // text, or the stored copy would carry the old figure.
    if (cart.offer) {
        const double off = cart.offer->discountOn(cart.items);
        cart.discount = off > 0 ? std::optional(off) : std::nullopt;
        cart.discountType = DiscountType::amount;
    }
    // One text for the local record and the upload: the cart is written out once a change.
    const QString json = QString::fromUtf8(cart.toJson());
    // The change lives on a copy until the local record has it, so a refused write leaves the
    // current cart as it was.
    m_container.read(currentCartLocalRepositoryProvider).putCart(cart, json);
    // Set before the upload is queued, so code that runs during the wait sees the new cart. If
    // queueing fails, the change stays on this device and the caller gets the exception.
    m_cart = cart;
    co_await enqueueRemoteCartWrite(cart, json, std::move(edit));
    co_return cart;
}

QCoro::Task<void> CartService::enqueueRemoteCartWrite(const Cart& cart, const QString& json, OrderEdit edit)
{
    // Comes first because the steps below rely on a queued order: when it throws, the order list
    // is not refreshed and no stock is posted.
    co_await m_container.read(cartRemoteSyncQueueProvider).enqueueUpsertJson(cart, json, std::move(edit));
    cartsListStreamProvider.invalidateAll(m_container);
    postStock(cart);
}

void CartService::postStock(const Cart& cart)
{
    // This catch covers a posting that cannot even be started, such as a service that fails to
    // build. One that fails later is caught in reportStockPosting.
    try {
        m_tasks.start(reportStockPosting(m_container.read(stockPostingServiceProvider).onCartPersisted(cart), cart.id));
    } catch (...) {
        qCDebug(lcPos).noquote() << QStringLiteral("Stock posting skipped for ") + cart.id + QStringLiteral(": ")
                                        + ErrorLogger::errorText(std::current_exception());
    }
}

// Adding, changing and removing lines call this before they touch the cart, so a refused change
// leaves no trace. A payment stored locally for the order is enough to refuse.
QCoro::Task<void> CartService::ensureNoCardWaiting(const Cart& cart)
{
    const QList<CartPayment> waiting =
        co_await m_container.read(localPaymentsRepositoryProvider).fetchPaymentsByOrderId(cart.id);
    if (!waiting.isEmpty())
        throw AppException(QStringLiteral(
            "A card payment is still waiting at the eftpos machine. Check it before changing this order."));
}

// Tries the copy still queued for upload, then the cloud within orderReadTimeout, then the local
// cache. The cache is used only when the cloud read failed: an empty answer from the cloud is
// returned as it is and means that the order was not found.
QCoro::Task<std::optional<Cart>> CartService::loadOrder(QString id)
{
    if (std::optional<Cart> queued = m_container.read(cartRemoteSyncQueueProvider).queuedCart(id))
        co_return queued;
    bool unreachable = false;
    std::optional<Cart> order;
    try {
        order = co_await withDeadline(m_container.read(cartsRemoteRepositoryProvider).fetchCart(id),
                                      m_container.read(clockProvider), orderReadTimeout);
    } catch (...) {
        // Sets a flag and no more, because C++ does not allow co_await inside a catch block; the
        // cache is read after it.
        unreachable = true;
    }
    if (!unreachable)
        co_return order;
    std::optional<Cart> cached = co_await m_container.read(ordersLocalCacheProvider).get(id);
    if (!cached)
        throw AppException(QStringLiteral("Can't open this order right now (you may be offline).\n"
                                          "Try again once back online."));
    co_return cached;
}

void CartService::giveCodeBack(const CartOffer& offer)
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // The code is returned under a site's id, so without a selected site nothing is sent.
    if (!siteId)
        return;
    try {
        m_tasks.start(m_container.read(tillCodesRepositoryProvider).giveBack(*siteId, offer));
    } catch (...) {
        qCWarning(lcPos).noquote() << QStringLiteral("Code not given back: ")
                                          + ErrorLogger::errorText(std::current_exception());
    }
}

void CartService::giveHeldUseBack(const Cart& ending)
{
    if (!ending.heldCodeUse)
        return;
    // The held use stays with the order when it became the order's offer, which takes both the
    // same marker and the same idem. A cart with another offer, or with none, gives it back.
    const bool kept = ending.offer && ending.offer->marker == ending.heldCodeUse->marker
                      && ending.offer->idem == ending.heldCodeUse->idem;
    if (!kept)
        giveCodeBack(*ending.heldCodeUse);
}

Cart CartService::newCart()
{
    Cart cart = Cart::make(m_container.read(clockProvider));
    // While the site is not loaded the cart keeps the tax that Cart::make gave it. Nothing is
    // stored here; the caller writes the cart and makes it current.
    if (const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider)))
        cart.defaultTax = site->settings.country->taxRate;
    return cart;
}

// Both flags belong to the till and not to a cart, so a new sale has to reset them or it would
// take over the lock of the one before.
void CartService::clearLockStates()
{
    m_container.read(isCartScreenLockedProvider.notifier()).set(false);
    m_container.read(keepOrderOpenProvider.notifier()).set(false);
}

// Starts the entry without waiting for it. The cart id is a parameter because callers log after
// the cart has been moved away, or about a sale that is no longer the current one.
void CartService::log(AuditAction action, QJsonObject metadata, const QString& cartId)
{
    try {
        m_tasks.start(m_container.read(auditServiceProvider)
                          .logEvent(action, std::move(metadata), cartaudit::orderEntityType, cartId));
    } catch (...) {
        qCWarning(lcPos).noquote() << QStringLiteral("Failed to log audit event: ")
                                          + ErrorLogger::errorText(std::current_exception());
    }
}

// Not awaited, unlike the delete in removeCart: a failure here is a warning in the log and does
// not stop the sale that takes the old one's place.
void CartService::queueDelete(const QString& cartId)
{
    try {
        m_tasks.start(m_container.read(cartRemoteSyncQueueProvider).enqueueDelete(cartId));
    } catch (...) {
        qCWarning(lcPos).noquote() << QStringLiteral("Delete of ") + cartId + QStringLiteral(" not queued: ")
                                          + ErrorLogger::errorText(std::current_exception());
    }
}

// ---- lines ----

QCoro::Task<void> CartService::addItem(CartItem item, std::optional<double> typedPrice)
{
    return m_queue.run([this, item = std::move(item), typedPrice]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        if (cart.laybyId)
            throw AppException(QStringLiteral("Cannot add items to a layby order"));
        co_await ensureNoCardWaiting(cart);
        // A locked order takes no further line and the call ends without an error, unless the
        // order is being kept open. The layby and card checks before it throw instead.
        if (cart.shouldLock() && m_container.read(isCartScreenLockedProvider) && !m_container.read(keepOrderOpenProvider))
            co_return;
        // An empty cart created at 9:00 that gets its first line at 9:20 is swapped for a new one,
        // with a new id and time. One less than a minute old is used as it is.
        if (cart.isEmpty() && cart.minutesOld(m_container.read(clockProvider)) > 0) {
            // The sale starts with its first line, not when the last one ended.
            queueDelete(cart.id);
            Cart fresh = newCart();
            clearLockStates();
            co_await writeLocal(fresh);
            // Has to happen before setCart below, which compares with m_cart when the ids match;
            // the edit then holds just the line being added.
            m_cart = fresh;
            cart = co_await fetchCart();
        }
        cart.addItem(item);
        // Logged before setCart because the cart is moved into it; the metadata is taken from the
        // cart with the new line already in it.
        log(AuditAction::cartItemAdded, cartaudit::lineMetadata(item, cart), cart.id);
        if (typedPrice)
            log(AuditAction::priceOverridden, cartaudit::typedPriceMetadata(item, *typedPrice, cart), cart.id);
        co_await setCart(std::move(cart));
    });
}

QCoro::Task<void> CartService::setItem(CartItem item, std::optional<double> typedPrice)
{
    return m_queue.run([this, item = std::move(item), typedPrice]() mutable -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        if (cart.laybyId)
            throw AppException(QStringLiteral("Cannot modify items on a layby order"));
        co_await ensureNoCardWaiting(cart);
        // Applied before the line is stored or compared, so the cart and the audit entry see the
        // same values. This is why the lambda is mutable.
        item = cartaudit::withPercentHeld(std::move(item));
        // Copied out before setItem replaces the line, because the audit entry needs the old
        // discount. It stays empty when the cart has no line with this id.
        std::optional<CartItem> previous;
        for (const CartItem& line : cart.items) {
            if (line.id == item.id) {
                previous = line;
                break;
            }
        }
        cart.setItem(item);
        // One change gives one of two entries: a different discount is logged with its old and new
        // values, a missing one as 0, and anything else as an updated line. A line not found in
        // the cart goes the second way too.
        if (previous && !sameDiscount(previous->discount, item.discount)) {
            log(AuditAction::discountApplied,
                cartaudit::discountMetadata(item.discountType, item.discount.value_or(0), previous->discount.value_or(0),
                                            cart, QJsonObject{{"itemId", item.id.value_or(QString())},
                                                              {"productName", item.name.value_or(QString())}}),
                cart.id);
        } else {
            log(AuditAction::cartItemUpdated, cartaudit::lineMetadata(item, cart), cart.id);
        }
        // A typed price is logged as an override only for a line that was already in the cart.
        if (previous && typedPrice)
            log(AuditAction::priceOverridden, cartaudit::typedPriceMetadata(item, *typedPrice, cart), cart.id);
        co_await setCart(std::move(cart));
    });
}

QCoro::Task<void> CartService::removeItem(CartItem item)
{
    return m_queue.run([this, item = std::move(item)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        if (cart.laybyId)
            throw AppException(QStringLiteral("Cannot remove items from a layby order"));
        co_await ensureNoCardWaiting(cart);
        // Logged while the line is still in the cart, so the metadata describes the cart from
        // before the removal.
        log(AuditAction::cartItemDeleted, cartaudit::lineMetadata(item, cart), cart.id);
        // Takes out the first line with this id and stops, which also keeps the index valid after
        // the removal. If none matches, the unchanged cart is still saved.
        for (qsizetype i = 0; i < cart.items.size(); ++i) {
            if (cart.items[i].id == item.id) {
                cart.items.removeAt(i);
                break;
            }
        }
        co_await setCart(std::move(cart));
    });
}

// ---- the order's own fields ----

QCoro::Task<void> CartService::setNote(std::optional<QString> note)
{
    return m_queue.run([this, note = std::move(note)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        cart.note = note;
        // Copied because the cart is moved into setCart, and the audit entry after it still needs
        // the id.
        const QString id = cart.id;
        co_await setCart(std::move(cart));
        // Clearing the note is saved like any other change but leaves no audit entry.
        if (note && !note->isEmpty())
            log(AuditAction::noteAdded, QJsonObject{{"note", *note}}, id);
    });
}

QCoro::Task<void> CartService::setTable(RestaurantTable table)
{
    return m_queue.run([this, table = std::move(table)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        cart.table = table;
        // The table's name also becomes the customer shown on the order; clearTable takes it off
        // again.
        cart.customer = table.name;
        const QString id = cart.id;
        co_await setCart(std::move(cart));
        log(AuditAction::tableAssigned, QJsonObject{{"tableId", table.id}, {"tableName", table.name}}, id);
    });
}

QCoro::Task<void> CartService::clearTable()
{
    return m_queue.run([this]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        if (!cart.table)
            co_return;
        // A copy, since the cart's table is cleared next and its name and id are needed for the
        // comparison and the audit entry.
        const RestaurantTable table = *cart.table;
        cart.table.reset();
        // A customer text that no longer equals the table's name was put there by something else,
        // so it stays when the table goes.
        if (cart.customer == table.name)
            cart.customer.reset();
        const QString id = cart.id;
        co_await setCart(std::move(cart));
        log(AuditAction::tableAssigned,
            QJsonObject{{"tableId", table.id}, {"tableName", table.name}, {"removed", true}}, id);
    });
}

QCoro::Task<void> CartService::setCustomer(std::optional<Customer> customer, std::optional<QString> displayName)
{
    return m_queue.run([this, customer = std::move(customer), displayName = std::move(displayName)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        const QString accountName = cart.account ? cart.account->name : QString();
        std::optional<QString> typed;
        // A shown name equal to the old account's name came from that account and is dropped with
        // it; any other counts as typed and is kept. With "Table 4" shown, a change of account
        // leaves "Table 4".
        if (cart.customer && !cart.customer->isEmpty() && *cart.customer != accountName)
            typed = cart.customer;
        // The name passed in wins, then the typed one, then the new customer's own. If all are
        // missing, the order shows no name.
        std::optional<QString> shown = displayName ? displayName : typed;
        if (!shown && customer)
            shown = customer->name;

        const std::optional<QString> oldId = cart.account ? std::optional(cart.account->id) : std::nullopt;
        const std::optional<QString> newId = customer ? std::optional(customer->id) : std::nullopt;
        // Choosing the same customer again keeps the rewards. Adding an account to a cart without
        // one, or removing it, counts as a change.
        if (oldId != newId) {
            // Redemptions belong to the customer who earned them.
            for (CartItem& line : cart.items) {
                if (!line.loyaltyProgramId)
                    continue;
                line.loyaltyProgramId.reset();
                line.discount.reset();
                // Comes after the discount is cleared, so that the total is worked out without the
                // redemption.
                line.price = line.totalPrice();
            }
            cart.loyaltyRewards.clear();
        }
        // The order keeps the id and name alone; the customer's other fields are not copied into
        // it.
        cart.account = customer ? std::optional(Customer{.id = customer->id, .name = customer->name}) : std::nullopt;
        cart.customer = shown;
        const QString id = cart.id;
        co_await setCart(std::move(cart));
        if (customer)
            log(AuditAction::customerAssigned, QJsonObject{{"customerId", customer->id}, {"customerName", customer->name}},
                id);
    });
}

QCoro::Task<void> CartService::setCashout(std::optional<double> amount)
{
    return m_queue.run([this, amount]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        // Zero or none passes on a layby order, so a cash-out that is already there can still be
        // taken off.
        if (cart.laybyId && amount && *amount != 0)
            throw AppException(QStringLiteral("Cannot add cashout to a layby order"));
        // The same amount again writes and uploads nothing. None and 0 are not the same here, so
        // moving between them is saved.
        if (amount == cart.cashout)
            co_return;
        cart.cashout = amount;
        const QString id = cart.id;
        co_await setCart(std::move(cart));
        if (amount && *amount > 0)
            log(AuditAction::cashoutAdded, QJsonObject{{"amount", *amount}}, id);
    });
}

QCoro::Task<void> CartService::setLaybyId(std::optional<QString> laybyId)
{
    return m_queue.run([this, laybyId = std::move(laybyId)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        cart.laybyId = laybyId;
        const QString id = cart.id;
        co_await setCart(std::move(cart));
        // Passing none takes the layby off the order, which is saved without an audit entry.
        if (laybyId)
            log(AuditAction::convertedToLayby, QJsonObject{{"laybyId", *laybyId}}, id);
    });
}

QCoro::Task<void> CartService::markSent(QString orderId, QList<CartItem> lines)
{
    return m_queue.run([this, orderId = std::move(orderId), lines = std::move(lines)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        // The till may have moved on to another sale by the time the kitchen copy comes back. The
        // current order is saved in the usual way, where a failure reaches the caller; for another
        // order a failure is just logged.
        if (cart.id == orderId) {
            cart.sent = lines;
            co_await setCart(std::move(cart));
            co_return;
        }
        try {
            // A sale paid offline is still waiting to upload, and the cloud has no order to
            // update yet: the copy goes with the queued order instead of being lost.
            CartRemoteSyncQueue& uploads = m_container.read(cartRemoteSyncQueueProvider);
            if (std::optional<Cart> queued = uploads.queuedCart(orderId)) {
                queued->sent = lines;
                // Names the kitchen field as the one change and gives an empty set of line
                // changes, so this edit makes no claim about the order's lines.
                co_await uploads.enqueueUpsert(*queued, OrderEdit{.changed = QStringList{OrderEdit::kitchenField},
                                                                  .lines = OrderEdit::LineChanges{}});
                co_return;
            }
            co_await m_container.read(cartsRemoteRepositoryProvider).updateKitchenCopy(orderId, lines);
        } catch (...) {
            qCWarning(lcPos).noquote() << QStringLiteral("Kitchen copy not saved for ") + orderId + QStringLiteral(": ")
                                              + ErrorLogger::errorText(std::current_exception());
        }
    });
}

QCoro::Task<void> CartService::applyOrderStatus(QString orderId, OrderStatus status, OrderStatusStamps stamps)
{
    return m_queue.run([this, orderId = std::move(orderId), status, stamps = std::move(stamps)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        // An order that is not the current cart has no copy here to bring up to date.
        if (cart.id != orderId)
            co_return;
        cart.status = status;
        assignGiven(cart.acceptedAt, stamps.acceptedAt);
        assignGiven(cart.acceptedBy, stamps.acceptedBy);
        assignGiven(cart.rejectedAt, stamps.rejectedAt);
        assignGiven(cart.rejectReason, stamps.rejectReason);
        // The caller writes the order row itself.
        co_await writeLocal(cart);
        m_cart = std::move(cart);
    });
}

// ---- whole carts ----

QCoro::Task<void> CartService::resetCurrentCart(std::optional<QString> orderId)
{
    return m_queue.run([this, orderId = std::move(orderId)]() -> QCoro::Task<void> {
        // Without an id a new sale begins; with one, that order becomes the current cart. The new
        // sale is written to the local record but not queued for upload: that happens with its
        // first change through setCart.
        if (!orderId) {
            const Cart ending = co_await fetchCart();
            Cart fresh = newCart();
            clearLockStates();
            co_await writeLocal(fresh);
            // Waits until the new cart is stored. If that write fails, the old cart is still
            // current and keeps its held use.
            giveHeldUseBack(ending);
            m_cart = fresh;
            log(AuditAction::cartCreated, QJsonObject{{"timestamp", fresh.timestamp}}, fresh.id);
            co_return;
        }
        const Cart stored = co_await m_container.read(currentCartLocalRepositoryProvider).fetchCart();
        // The order is already the stored one, so it is not loaded again and the lock flags stay
        // as they are.
        if (stored.id == *orderId)
            co_return;
        std::optional<Cart> order = co_await loadOrder(*orderId);
        // An order that is not found leaves the current cart in place without an error;
        // openOrderAfresh throws in that case.
        if (order)
            co_await takeOrder(*order);
    });
}

QCoro::Task<Cart> CartService::openOrderAfresh(QString orderId)
{
    return m_queue.run([this, orderId = std::move(orderId)]() -> QCoro::Task<Cart> {
        const Cart current = co_await fetchCart();
        if (current.id != orderId) {
            const std::optional<Cart> order = co_await loadOrder(orderId);
            if (!order)
                throw AppException(QStringLiteral("Order #") + orderId + QStringLiteral(" was not found."));
            co_await takeOrder(*order);
            co_return Cart(*order);
        }
        // This till's unsent copy is the newest it knows; else another till may have added to
        // the order since this copy was read.
        std::optional<Cart> fresh = m_container.read(cartRemoteSyncQueueProvider).queuedCart(orderId);
        if (!fresh) {
            try {
                fresh = co_await withDeadline(m_container.read(cartsRemoteRepositoryProvider).fetchCart(orderId),
                                              m_container.read(clockProvider), orderReadTimeout);
            } catch (...) {
                qCWarning(lcPos).noquote() << QStringLiteral("Order ") + orderId
                                                  + QStringLiteral(" not read again, the device's copy is used: ")
                                                  + ErrorLogger::errorText(std::current_exception());
            }
        }
        // Falls back to the current copy when nothing could be read, and skips the write when the
        // order has not changed.
        if (!fresh || *fresh == current)
            co_return Cart(current);
        co_await writeLocal(*fresh);
        m_cart = fresh;
        // Used here in place of takeOrder because the order was already open: a choice to keep it
        // open still holds, where takeOrder would reset it.
        lockWhenPaid(*fresh);
        co_return Cart(*fresh);
    });
}

// Makes a loaded order the current cart. It is written locally and not queued, since nothing in it
// has been changed here. Paid orders and laybys open locked, and the choice to keep an order open
// ends with the order it was made for.
QCoro::Task<void> CartService::takeOrder(const Cart& order)
{
    co_await writeLocal(order);
    m_cart = order;
    m_container.read(isCartScreenLockedProvider.notifier()).set(order.shouldLock() || order.laybyId.has_value());
    m_container.read(keepOrderOpenProvider.notifier()).set(false);
}

QCoro::Task<void> CartService::removeCart()
{
    const Cart cart = co_await fetchCart();
    // The copy above serves the rest of this function. With m_cart empty, the next fetchCart reads
    // the local record again.
    m_cart.reset();
    // An offer on an order with payments is not given back here. When the offer and the held use
    // share a marker and nothing was paid, this return covers both, and the test below keeps the
    // code from going back twice.
    if (cart.offer && cart.payments.isEmpty())
        giveCodeBack(*cart.offer);
    // A deleted sale keeps no offer: a held use goes back whether or not it became the offer.
    if (cart.heldCodeUse && !(cart.offer && cart.payments.isEmpty() && cart.offer->marker == cart.heldCodeUse->marker))
        giveCodeBack(*cart.heldCodeUse);
    log(AuditAction::cartDeleted,
        QJsonObject{{"cartTotal", cartaudit::cartTotalText(cart)},
                    {"itemCount", static_cast<int>(cart.items.size())},
                    {"hasPayments", !cart.payments.isEmpty()}},
        cart.id);
    co_await m_container.read(currentCartLocalRepositoryProvider).removeCart();
    // Awaited, so a delete that cannot be queued reaches the caller. The order list is refreshed
    // after it and so no longer waits on this step.
    co_await m_container.read(cartRemoteSyncQueueProvider).enqueueDelete(cart.id);
    cartsListStreamProvider.invalidateAll(m_container);
}

// joinOrder carries over lines and nothing else, so a sale with payments, kitchen copies, a layby,
// an account, an offer, a discount, a cash-out or rewards is turned away. A discount or cash-out
// of 0 counts as none. Discounts on single lines do not matter, as they travel with the line.
bool CartService::canJoin(const Cart& cart)
{
    return !cart.items.isEmpty() && cart.payments.isEmpty() && cart.sent.isEmpty() && !cart.laybyId && !cart.account
           && !cart.offer && cart.discount.value_or(0) == 0 && cart.cashout.value_or(0) == 0
           && cart.loyaltyRewards.isEmpty();
}

QCoro::Task<void> CartService::joinOrder(QString orderId)
{
    return m_queue.run([this, orderId = std::move(orderId)]() -> QCoro::Task<void> {
        const Cart sale = co_await fetchCart();
        if (!canJoin(sale))
            throw AppException(QStringLiteral("This sale cannot be added to another order."));
        std::optional<Cart> order = co_await loadOrder(orderId);
        if (!order)
            throw AppException(QStringLiteral("Order #") + orderId + QStringLiteral(" was not found."));
        // Checked before anything is altered, so a closed order leaves both the sale and the order
        // untouched.
        if (order->shouldLock() || order->laybyId)
            throw AppException(QStringLiteral("That order is closed. Nothing was moved."));
        // The order as it was loaded, handed to setCart as the starting point; the upload then
        // describes just the lines that were added.
        const Cart loaded = *order;
        QSet<QString> present;
        for (const CartItem& line : order->items)
            present.insert(line.id.value_or(QString()));
        for (const CartItem& line : sale.items) {
            if (!present.contains(line.id.value_or(QString())))
                order->items.append(line);
        }
        clearLockStates();
        co_await setCart(std::move(*order), {}, loaded);
        // Queued after the joined order has been saved. If saving throws, the old sale is not
        // deleted and its lines are not lost.
        queueDelete(sale.id);
        log(AuditAction::cartDeleted,
            QJsonObject{{"joinedOrder", orderId}, {"lines", static_cast<int>(sale.items.size())}}, sale.id);
    });
}

void CartService::followUploads()
{
    try {
        // The watch is kept in a member so that it lasts beyond this call. Each notice starts
        // takeStored as a background task, which then goes through m_queue like the till's own
        // edits.
        m_uploadsWatch = m_container.read(cartRemoteSyncQueueProvider)
                             .onStored([this](const QString& sentJson, const Cart& stored) {
                                 m_tasks.start(takeStored(sentJson, stored));
                             });
    } catch (const std::exception& failure) {
        qCWarning(lcPos).noquote() << QStringLiteral("CartService: uploads not followed: ")
                                          + QString::fromUtf8(failure.what());
    }
}

QCoro::Task<void> CartService::holdCodeUse(CartOffer use)
{
    return m_queue.run([this, use = std::move(use)]() -> QCoro::Task<void> {
        Cart cart = co_await fetchCart();
        // A use tied by its idem to another order is ignored; one without an idem is held for
        // whichever cart is current.
        if (use.idem && *use.idem != cart.id)
            co_return;
        cart.heldCodeUse = use;
        // The device's own: the cloud's copy does not carry it.
        co_await writeLocal(cart);
        m_cart = std::move(cart);
    });
}

QCoro::Task<void> CartService::takeStored(QString sentJson, Cart stored)
{
    return m_queue.run(
        [this, sentJson = std::move(sentJson), stored = std::move(stored)]() mutable -> QCoro::Task<void> {
            const Cart current = co_await fetchCart();
            // A copy changed since it was sent goes up again itself, and learns then.
            if (current.id != stored.id || QString::fromUtf8(current.toJson()) != sentJson)
                co_return;
            // The stored copy comes without the held use. Unless it is carried over, the code
            // could no longer be given back when this cart ends.
            stored.heldCodeUse = current.heldCodeUse;
            co_await writeLocal(stored);
            m_cart = stored;
            lockWhenPaid(stored);
        });
}

void CartService::lockWhenPaid(const Cart& cart)
{
    // Sets the lock and does not lift it: a cart that is not due to be locked leaves the flag as
    // it stands, and so does an order being kept open.
    if (cart.shouldLock() && !m_container.read(keepOrderOpenProvider))
        m_container.read(isCartScreenLockedProvider.notifier()).set(true);
}

const Provider<CartService> cartServiceProvider{[](Ref& ref) {
    // Builds a new service when the site changes, so a cart held in memory for one site is not
    // used for the next.
    ref.watch(currentSiteIdProvider);
    auto service = std::make_unique<CartService>(ref.container());
    // Another till's payment merged into this till's order shows on its current cart.
    service->followUploads();
    return service;
}};

}  // namespace brelvo
