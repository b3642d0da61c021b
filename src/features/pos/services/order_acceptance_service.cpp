#include "features/pos/services/order_acceptance_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/inventory/services/stock_posting_service.h"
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
    return lead + ErrorLogger::errorText(failure);
}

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
    const OrderStatusStamps landed = co_await decide(cart.id, OrderStatus::accepted, stamps);
    co_await m_container.read(cartServiceProvider).applyOrderStatus(cart.id, OrderStatus::accepted, landed);
    startStockPosting(cart);
    std::optional<QString> printFailure;
    if (autoPrintsOnlineOrders(m_container)) {
        try {
            co_await m_container.read(cartPrinterServiceProvider).printDocket(cart);
        } catch (...) {
            printFailure = ErrorLogger::errorText(std::current_exception());
        }
    }
    invalidateOrderLists();
    co_return printFailure;
}

QCoro::Task<void> OrderAcceptanceService::reject(Cart cart, QString reason)
{
    OrderStatusStamps stamps{.rejectedAt = toIso8601WithTz(m_container.read(clockProvider).now())};
    if (const QString trimmed = reason.trimmed(); !trimmed.isEmpty())
        stamps.rejectReason = trimmed;
    const OrderStatusStamps landed = co_await decide(cart.id, OrderStatus::rejected, stamps);
    co_await m_container.read(cartServiceProvider).applyOrderStatus(cart.id, OrderStatus::rejected, landed);
    invalidateOrderLists();
}

QCoro::Task<OrderStatusStamps> OrderAcceptanceService::decide(QString cartId, OrderStatus status,
                                                              OrderStatusStamps fresh)
{
    OrderStatusStamps stamps = fresh;
    if (const auto earlier = m_unanswered.constFind(cartId);
        earlier != m_unanswered.constEnd() && earlier->first == status)
        stamps = earlier->second;
    try {
        co_await m_container.read(cartsRemoteRepositoryProvider).updateOrderStatus(cartId, status, stamps, true);
    } catch (const OrderAlreadyDecidedException&) {
        m_unanswered.remove(cartId);
        throw;
    } catch (...) {
        // It may have landed: the next try of this decision asks for the same.
        m_unanswered.insert(cartId, {status, stamps});
        throw;
    }
    m_unanswered.remove(cartId);
    co_return stamps;
}

QCoro::Task<void> OrderAcceptanceService::advance(Cart cart, OrderStatus status)
{
    co_await m_container.read(cartsRemoteRepositoryProvider).updateOrderStatus(cart.id, status);
    co_await m_container.read(cartServiceProvider).applyOrderStatus(cart.id, status, {});
    invalidateOrderLists();
}

void OrderAcceptanceService::startStockPosting(const Cart& cart)
{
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
    cartsListStreamProvider.invalidateAll(m_container);
}

std::shared_ptr<OrderAcceptanceService> makeOrderAcceptanceService(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    return std::make_shared<OrderAcceptanceService>(ref.container());
}

}  // namespace brelvo
