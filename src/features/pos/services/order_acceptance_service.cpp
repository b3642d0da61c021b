/*
 * Carries staff's decisions on online orders to the cloud, then to the local cart, the stock and
 * the printer. An accept or reject goes through `decide`, which keeps a record on the device
 * before sending; the follow-up steps come next, and `decided` drops the record at the end.
 * `finishUnanswered` walks the records left over and takes those that landed through the same
 * follow-up. `m_deciding` marks the orders in progress so that this walk leaves them alone.
 */
#include "features/pos/services/order_acceptance_service.h"

#include "base/clock_provider.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/sync/local_event_log.h"
#include "features/inventory/services/stock/stock_posting_service.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/carts_list_providers.h"
#include "utils/date_extensions.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

namespace brelvo {

namespace {

bool autoPrintsOnlineOrders(ProviderContainer& container)
{
    // Both the pointer and the optional behind it can be empty; either way nothing is printed.
    const std::optional<Site>* site = container.read(currentSiteProvider).latestValue();
    return site && *site && (*site)->settings.autoPrintOnlineOrders;
}

// Stock posting runs on beside the acceptance; its failure reaches only the developer log.
QCoro::Task<void> reportAcceptedStockPosting(QCoro::Task<void> posting, QString cartId)
{
    try {
        co_await std::move(posting);
    } catch (...) {
        qCDebug(lcPos).noquote() << QStringLiteral("Stock posting failed for accepted ") + cartId + QStringLiteral(": ")
                                        + ErrorLogger::errorText(std::current_exception());
    }
}

}  // namespace

OrderAcceptanceService::OrderAcceptanceService(ProviderContainer& container)
    : m_container(container), m_tasks(logFailureTo(lcPos(), "OrderAcceptanceService"))
{
}

QString OrderAcceptanceService::failureText(Decision decision, std::exception_ptr failure)
{
    const QString lead = decision == Decision::accept   ? QStringLiteral("Failed to accept order: ")
                         : decision == Decision::reject ? QStringLiteral("Failed to reject order: ")
                                                        : QStringLiteral("Failed to update order: ");
    return failureAfterLead(lead, failure);
}

// None stands both for a docket that printed and for one that was not asked for.
QString OrderAcceptanceService::acceptedText(const std::optional<QString>& printFailure)
{
    if (!printFailure)
        return QStringLiteral("Order accepted");
    return QStringLiteral("Order accepted \u2014 docket print failed: ") + *printFailure;
}

QCoro::Task<std::optional<QString>> OrderAcceptanceService::accept(Cart cart)
{
    const OrderStatusStamps stamps{.acceptedAt = toIso8601WithTz(m_container.read(clockProvider).now()),
                                   .acceptedBy = m_container.read(currentUserIdProvider)};
    // `landed` may hold the stamps of an earlier try, so it is what gets applied, not `stamps`.
    const OrderStatusStamps landed = co_await decide(cart.id, OrderStatus::accepted, stamps);
    co_return co_await finishAccept(std::move(cart), landed);
}

// Shared by `accept` and `finishUnanswered`, and to be called only once the accept is known to
// have landed. The kept record goes after the printing, so a till that stops before then still has
// it.
QCoro::Task<std::optional<QString>> OrderAcceptanceService::finishAccept(Cart cart, OrderStatusStamps landed)
{
    co_await m_container.read(cartServiceProvider).applyOrderStatus(cart.id, OrderStatus::accepted, landed);
    // Not awaited, so a slow posting does not hold up the docket.
    startStockPosting(cart);
    std::optional<QString> printFailure;
    if (autoPrintsOnlineOrders(m_container)) {
        // A print failure becomes a return value because the order is already accepted; letting it
        // escape would skip `decided` and the refresh of the lists.
        try {
            co_await m_container.read(cartPrinterServiceProvider).printDocket(cart);
        } catch (...) {
            printFailure = printFailureText(std::current_exception());
        }
    }
    decided(cart.id);
    invalidateOrderLists();
    co_return printFailure;
}

QCoro::Task<void> OrderAcceptanceService::reject(Cart cart, QString reason)
{
    OrderStatusStamps stamps{.rejectedAt = toIso8601WithTz(m_container.read(clockProvider).now())};
    // A reason of nothing but spaces counts as none, so no reason is sent.
    if (const QString trimmed = reason.trimmed(); !trimmed.isEmpty())
        stamps.rejectReason = trimmed;
    const OrderStatusStamps landed = co_await decide(cart.id, OrderStatus::rejected, stamps);
    co_await m_container.read(cartServiceProvider).applyOrderStatus(cart.id, OrderStatus::rejected, landed);
    decided(cart.id);
    invalidateOrderLists();
}

namespace {

// The inverse of the record `decide` writes, so the key names must match there and here. A missing
// or non-string key gives no stamp: an accept's record yields no `rejectedAt`.
OrderStatusStamps keptStamps(const QJsonObject& kept)
{
    const auto text = [&kept](const char* key) -> std::optional<QString> {
        const QJsonValue value = kept.value(QLatin1String(key));
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    };
    return OrderStatusStamps{.acceptedAt = text("acptAt"), .acceptedBy = text("acptBy"),
                             .rejectReason = text("rejRsn"), .rejectedAt = text("rejAt")};
}

}  // namespace

DocumentDatabase& OrderAcceptanceService::device()
{
    return m_container.read(localEventLogProvider).database();
}

// Returns the stamps that were sent, which callers must apply in place of `fresh`. On success the
// record and the mark both stay until the caller has done the follow-up and calls `decided`.
QCoro::Task<OrderStatusStamps> OrderAcceptanceService::decide(QString cartId, OrderStatus status,
                                                              OrderStatusStamps fresh)
{
    // Kept on the device before it is sent, until the decision has been carried out: a try
    // whose answer was lost, or that a restart cut short, is taken up again with the same
    // stamps, so finding it landed reads as this till's.
    DocumentDatabase& store = device();
    OrderStatusStamps stamps = fresh;
    // Only a record of the same status lends its stamps. An accept kept at 10:00 and tried again
    // at 10:05 goes out with 10:00; a reject tried after a kept accept uses its fresh stamps, and
    // its record replaces the old one.
    if (const std::optional<QJsonValue> earlier = store.get(unansweredStore, cartId);
        earlier && OrderStatuses::fromDbName(earlier->toObject().value(QStringLiteral("stat")).toString()) == status)
        stamps = keptStamps(earlier->toObject());
    // The site is kept because `finishUnanswered` takes up only the current site's records.
    QJsonObject record{{QStringLiteral("stat"), dbName(status)},
                       {QStringLiteral("siteId"), m_container.read(currentSiteIdProvider).value_or(QString())}};
    using Stamp = std::pair<const char*, std::optional<QString>>;
    for (const auto& [name, value] : {Stamp{"acptAt", stamps.acceptedAt}, Stamp{"acptBy", stamps.acceptedBy},
                                      Stamp{"rejAt", stamps.rejectedAt}, Stamp{"rejRsn", stamps.rejectReason}})
        if (value)
            record.insert(QLatin1String(name), *value);
    store.put(unansweredStore, cartId, record);
    // Marked before the first wait, so a `finishUnanswered` running alongside does not take the
    // new record for one left over.
    m_deciding.insert(cartId);
    try {
        co_await m_container.read(cartsRemoteRepositoryProvider).updateOrderStatus(cartId, status, stamps, true);
    } catch (const OrderAlreadyDecidedException&) {
        // This refusal is final, so there is nothing to try again and the record goes. The
        // exception still reaches the caller, which then skips its follow-up.
        decided(cartId);
        throw;
    } catch (...) {
        m_deciding.remove(cartId);   // it may have landed: kept for the next try or the next start
        throw;
    }
    co_return stamps;
}

void OrderAcceptanceService::decided(const QString& cartId)
{
    m_deciding.remove(cartId);
    device().remove(unansweredStore, cartId);
}

// Goes through the kept records one at a time and asks the cloud how each order stands now; it
// does not send the decision again.
QCoro::Task<void> OrderAcceptanceService::finishUnanswered()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    // The service can be destroyed during a wait, so the token is tested before its members are
    // used again.
    const CancellationToken alive = m_tasks.token();
    // Read once into a list of its own, so `decided` can remove records from the store while the
    // loop runs.
    QList<Record<QString>> kept = device().find(unansweredStore);
    for (const Record<QString>& record : kept) {
        const QJsonObject decision = record.value.toObject();
        // Another site's record is left in the store until that site is the current one.
        if (m_deciding.contains(record.key) || decision.value(QStringLiteral("siteId")).toString() != *siteId)
            continue;
        const std::optional<OrderStatus> status =
            OrderStatuses::fromDbName(decision.value(QStringLiteral("stat")).toString());
        const OrderStatusStamps stamps = keptStamps(decision);
        std::optional<Cart> stored;
        try {
            stored = co_await m_container.read(cartsRemoteRepositoryProvider).fetchCart(record.key, *siteId);
        } catch (...) {
            if (alive)
                qCDebug(lcPos).noquote() << QStringLiteral("An online order's decision waits to be finished: ")
                                                + ErrorLogger::errorText(std::current_exception());
            co_return;   // offline: the next start or site change tries again
        }
        if (!alive)
            co_return;
        if (m_deciding.contains(record.key))
            continue;   // staff decided again meanwhile
        // The same status is not enough, as two tills may both have accepted: a record stamped
        // 10:00 against a cloud order accepted at 10:02 is another till's decision. A stamp the
        // record lacks is not compared. An order that was not found or a status that cannot be
        // read counts as not landed.
        const bool landed = stored && status && stored->status == *status
                            && (!stamps.acceptedAt || stored->acceptedAt == stamps.acceptedAt)
                            && (!stamps.rejectedAt || stored->rejectedAt == stamps.rejectedAt);
        if (!landed) {
            // Never landed, or another till's decision did: nothing of this one to finish.
            decided(record.key);
            continue;
        }
        // `status` is set here, since `landed` requires it. The record holds no cart, so the one
        // just fetched is used for stock and docket.
        if (*status == OrderStatus::accepted) {
            const std::optional<QString> printFailure = co_await finishAccept(*stored, stamps);
            // There is no order bar waiting for this result, so the print failure goes to the log.
            if (printFailure)
                qCWarning(lcPos).noquote() << QStringLiteral("Order accepted \u2014 docket print failed: ") + *printFailure;
        } else {
            co_await m_container.read(cartServiceProvider).applyOrderStatus(record.key, *status, stamps);
            decided(record.key);
            invalidateOrderLists();
        }
        if (!alive)
            co_return;
    }
}

// Keeps no record, so a step that was cut short is not taken up by `finishUnanswered`. The cloud
// is written first: if that throws, the local cart and the lists stay as they are.
QCoro::Task<void> OrderAcceptanceService::advance(Cart cart, OrderStatus status)
{
    co_await m_container.read(cartsRemoteRepositoryProvider).updateOrderStatus(cart.id, status);
    co_await m_container.read(cartServiceProvider).applyOrderStatus(cart.id, status, {});
    invalidateOrderLists();
}

void OrderAcceptanceService::startStockPosting(const Cart& cart)
{
    // Catches what is thrown while the posting is being set up, such as by the provider read; a
    // failure during the posting itself is caught in `reportAcceptedStockPosting`. Neither stops
    // the acceptance.
    try {
        m_tasks.start(
            reportAcceptedStockPosting(m_container.read(stockPostingServiceProvider).postSale(cart), cart.id));
    } catch (...) {
        qCDebug(lcPos).noquote() << QStringLiteral("Stock posting skipped for accepted ") + cart.id
                                        + QStringLiteral(": ") + ErrorLogger::errorText(std::current_exception());
    }
}

void OrderAcceptanceService::invalidateOrderLists()
{
    // Covers every range being listened to, since the order may appear in more than one.
    cartsListStreamProvider.invalidateAll(m_container);
}

std::shared_ptr<OrderAcceptanceService> makeOrderAcceptanceService(Ref& ref)
{
    // The value is not used; watching it is what ties the service to the site. A service built
    // anew starts with an empty `m_deciding`, so records left by the one before can be taken up.
    ref.watch(currentSiteIdProvider);
    return std::make_shared<OrderAcceptanceService>(ref.container());
}

}  // namespace brelvo
