/*
 * Turns the customer bookkeeping of a finished sale into queued changes and, when they are sent,
 * into calls on the layby and loyalty services. One method builds a self-contained JSON map and
 * hands it to the sync coordinator; syncToRemote later gets that map back as event.data. The keys
 * written and read must therefore change together, and changes already queued keep the shape they
 * were written in. Cached providers are dropped after the remote work has finished, so that
 * screens read the new state.
 */
#include "loyalty_sync_repositories.h"

#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
#include "core/session/current_session.h"
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/services/laybys/layby_service.h"
#include "features/customers/services/laybys/laybys_list_providers.h"
#include "features/customers/services/loyalty/loyalty_earn_service.h"
#include "features/customers/services/loyalty/loyalty_settlement.h"
#include "utils/json_fields.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace brelvo {

// The order is a reference, so it is read completely before the first co_await; after a suspension
// the caller's cart may be gone.
QCoro::Task<void> LaybyPaymentSyncRepository::record(QString laybyId, const Cart& order)
{
    QJsonArray payments;
    // Pending payments are left out: with 20 paid in cash and 30 pending, one entry of 20 is
    // queued. A missing amount is written as 0 because syncToRemote requires a number there.
    for (const CartPayment& payment : order.payments)
        if (payment.type != PaymentType::pending)
            payments.append(QJsonObject{{"id", payment.id}, {"amount", payment.amount.value_or(0)}, {"ts", payment.timestamp}});
    QJsonObject data{{"laybyId", laybyId}, {"payments", payments}};
    SyncCoordinator& queue = m_container.read(syncCoordinatorProvider);
    const QString operation = QStringLiteral("create");
    const std::optional<QString> recordId = laybyId;
    co_await queue.recordChange(std::move(data), entityType, operation, recordId);
}

AfterCommit LaybyPaymentSyncRepository::applyDelete(const QJsonObject&)
{
    throw AppException(QStringLiteral("Layby payments are create-only"));
}

QCoro::Task<void> LaybyPaymentSyncRepository::syncToRemote(SyncEvent event, CancellationToken)
{
    const JsonFields fields(event.data);
    const QString laybyId = fields.required<QString>(QStringLiteral("laybyId"));
    // Held as a local so that the steps after the awaits use the container and not a member of
    // this object.
    ProviderContainer& container = m_container;
    LaybySyncService& sync = container.read(laybySyncServiceProvider);
    bool applied = false;
    // The presence of the key picks the form, not its content: an empty array still takes this
    // branch.
    if (event.data.contains(QStringLiteral("payments"))) {
        QList<CartPayment> payments;
        for (const QJsonValue& value : fields.required<QJsonArray>(QStringLiteral("payments"))) {
            // An element that is not an object becomes an empty map here, so it fails on the
            // missing id.
            const JsonFields paid(value.toObject());
            CartPayment payment;
            payment.id = paid.required<QString>(QStringLiteral("id"));
            payment.amount = paid.required<double>(QStringLiteral("amount"));
            payment.timestamp = paid.optional<QString>(QStringLiteral("ts")).value_or(QString());
            payments.append(std::move(payment));
        }
        // Reached after the whole list has been parsed, so one malformed payment fails the change
        // before any of them is sent.
        applied = co_await sync.syncLaybyPayments(laybyId, event.siteId, std::move(payments));
    } else {
        // Queued by an earlier release: the order's paid total, applied as what is missing.
        const double paidTotal = fields.required<double>(QStringLiteral("cartTotalPaid"));
        applied = co_await sync.syncLaybyFromPaidTotal(laybyId, event.siteId, paidTotal);
    }
    // When the service reports that nothing was applied, the cached layby, its transactions and
    // the lists are kept.
    if (applied) {
        container.invalidate(laybyFutureProvider(laybyId));
        container.invalidate(laybyTransactionsFutureProvider(laybyId));
        invalidateLaybyLists(container);
    }
}

QCoro::Task<void> LoyaltySyncRepository::queueForCompletedOrder(Cart cart, std::optional<QString> userId)
{
    if (!cart.account)
        co_return;
    // The whole cart travels with the change, so settling later works from the order as it stood
    // at the sale.
    QJsonObject data{{"cart", QString::fromUtf8(cart.toJson())}};
    if (userId && !userId->isEmpty())
        data.insert(QStringLiteral("userId"), *userId);
    SyncCoordinator& queue = m_container.read(syncCoordinatorProvider);
    const QString operation = QStringLiteral("create");
    const std::optional<QString> recordId = cart.id;
    co_await queue.recordChange(std::move(data), entityType, operation, recordId);
}

AfterCommit LoyaltySyncRepository::applyDelete(const QJsonObject&)
{
    throw AppException(QStringLiteral("Loyalty settlement events are create-only"));
}

namespace {

// The "cart" value: JSON text, or a map already decoded.
Cart loyaltyQueuedCart(const QJsonValue& value)
{
    // A missing "cart" key arrives as an undefined value, which is neither object nor string, and
    // so ends in the FormatException.
    if (value.isObject())
        return Cart::fromMap(value.toObject());
    if (!value.isString())
        throw FormatException(QStringLiteral("Loyalty event: \"cart\" must be the cart's JSON text"));
    return Cart::fromJson(value.toString().toUtf8());
}

}  // namespace

QCoro::Task<void> LoyaltySyncRepository::syncToRemote(SyncEvent event, CancellationToken)
{
    ProviderContainer& container = m_container;
    // Checked before the cart is parsed or anything is written. Throwing is what makes an event of
    // another site, or one met with no site selected, wait.
    const std::optional<QString> current = container.read(currentSiteIdProvider);
    if (!current || *current != event.siteId)
        throw std::logic_error((QStringLiteral("Loyalty event for site ") + event.siteId
                                + QStringLiteral(" cannot settle against ")
                                + (current && !current->isEmpty() ? *current : QStringLiteral("no site"))
                                + QStringLiteral("; leaving it queued"))
                                   .toStdString());
    const Cart cart = loyaltyQueuedCart(event.data.value(QStringLiteral("cart")));
    const QJsonValue dataUser = event.data.value(QStringLiteral("userId"));
    // The user stored with the sale wins over the event's own: "u1" in the data and "u2" on the
    // event gives "u1". If both are empty, no user is passed.
    const std::optional<QString> userId =
        dataUser.isString() && !dataUser.toString().isEmpty() ? dataUser.toString()
        : event.userId.isEmpty()                             ? std::optional<QString>()
                                                             : std::optional<QString>(event.userId);
    const QString siteId = event.siteId;

    // Redemptions are settled to the end before earning starts, and a failure here leaves the
    // stamps unearned until the event is sent again.
    QCoro::Task<void> settling =
        container.read(loyaltyRedemptionSettleServiceProvider).settleForCompletedOrder(cart, siteId, userId);
    co_await std::move(settling);
    QCoro::Task<QList<LoyaltyEarnOutcome>> earning =
        container.read(loyaltyEarnServiceProvider).earnForCompletedOrder(cart, siteId, userId);
    co_await std::move(earning);

    // The remote writes are done by now, so an exception from dropping caches is logged; letting
    // it out would report a settled event as failed.
    try {
        container.invalidate(siteLoyaltyEnrollmentsFutureProvider);
        if (cart.account)
            container.invalidate(customerLoyaltyEnrollmentsFutureProvider(cart.account->id));
        loyaltyTransactionsFutureProvider.invalidateAll(container);
    } catch (const std::exception& failure) {
        qCWarning(lcCustomers).noquote() << QStringLiteral("LoyaltySyncRepository: cache invalidation skipped: ")
                                                + QString::fromUtf8(failure.what());
    }
}

}  // namespace brelvo
