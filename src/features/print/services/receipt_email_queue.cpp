/*
 * Tries to deliver a receipt e-mail at once and, when the failure counts as being offline, records
 * the same JSON map as a change to be sent later. Both the direct attempt and syncToRemote go
 * through m_deliver, so the keys written in send must match those the delivery reads.
 */
#include "features/print/services/receipt_email_queue.h"

#include "core/session/app_config.h"
#include "base/clock_provider.h"
#include "core/deadline.h"
#include "core/connectivity/offline_error.h"
#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"
#include "utils/json_fields.h"

namespace brelvo {

namespace {

// Gives a delivery without a result the value true, so it can be awaited as a Task<bool> under the
// deadline; an exception from the delivery passes straight through.
QCoro::Task<bool> deliveredInTime(QCoro::Task<void> delivery)
{
    co_await std::move(delivery);
    co_return true;
}

}  // namespace

const Provider<ReceiptEmailService> receiptEmailServiceProvider{
    [](Ref& ref) { return std::make_unique<ReceiptEmailService>(ref.read(outgoingMailProvider)); }};

const Provider<ReceiptEmailQueue> receiptEmailQueueProvider{
    [](Ref& ref) { return std::make_unique<ReceiptEmailQueue>(ref.container()); }};

ReceiptEmailQueue::ReceiptEmailQueue(ProviderContainer& container, Delivery deliver)
    : m_container(container), m_deliver(std::move(deliver))
{
    // The default delivery looks the service up on each call and reads a missing key as an empty
    // string. It holds the container by reference, so the container must outlive this queue.
    if (!m_deliver)
        m_deliver = [&container](QJsonObject email, CancellationToken cancel) {
            const JsonFields fields(email, kTolerantJson);
            const auto text = [&fields](const char* key) { return fields.valueOr<QString>(QLatin1String(key), {}); };
            return container.read(receiptEmailServiceProvider)
                .deliver(text("html"), text("plain"), text("siteName"), text("subject"), text("to"), std::move(cancel));
        };
}

QCoro::Task<bool> ReceiptEmailQueue::send(QString message, const CapturePrinter& printer, QString siteName,
                                          QString subject, QString to)
{
    // The printer is used only here, before the first co_await, so its reference is not needed
    // once the coroutine is suspended.
    const ReceiptEmailBodies bodies = ReceiptEmailService::render(message, printer, siteName);
    QJsonObject email{{QStringLiteral("to"), to},
                      {QStringLiteral("subject"), subject},
                      {QStringLiteral("plain"), bodies.plain},
                      {QStringLiteral("html"), bodies.html},
                      {QStringLiteral("siteName"), siteName}};
    QCoro::Task<bool> sending = sendRendered(std::move(email));
    const bool sent = co_await sending;
    co_return sent;
}

QCoro::Task<bool> ReceiptEmailQueue::sendRendered(QJsonObject email)
{
    // Checked outside the try block, so a bad address reaches the caller and can never be recorded
    // for later.
    ReceiptEmailService::requireOneAddress(JsonFields(email, kTolerantJson).valueOr<QString>(QStringLiteral("to"), {}));
    CancellationSource abandon;
    std::exception_ptr failure;
    try {
        // The map is copied into the delivery, not moved, because recordChange needs it whole if
        // this attempt fails.
        QCoro::Task<bool> delivered = withDeadline(deliveredInTime(m_deliver(email, abandon.token())),
                                                   m_container.read(clockProvider), sendTimeout);
        co_await delivered;
        co_return true;
    } catch (const AppConfigMissingException&) {
        throw;  // its text reads as an outage, but no connection will bring the sender
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the failure is kept and dealt with
        // after the block.
        failure = std::current_exception();
    }
    if (!isOfflineError(failure))
        std::rethrow_exception(failure);
    abandon.cancel();  // a send still waiting after the time-out goes no further
    QCoro::Task<void> recording =
        m_container.read(syncCoordinatorProvider).recordChange(email, entityType, QStringLiteral("create"));
    co_await recording;
    co_return false;
}

QString ReceiptEmailQueue::sentMessage(bool sent, const QString& what, const QString& to)
{
    return sent ? what + QStringLiteral(" emailed to ") + to
                : what + QStringLiteral(" will be emailed to ") + to + QStringLiteral(" when you're back online");
}

// Creates and updates have nothing to apply locally, while a delete is refused outright.
AfterCommit ReceiptEmailQueue::applyDelete(const QJsonObject&)
{
    throw AppException(QStringLiteral("Queued emails are create-only"));
}

// Sends a recorded e-mail with no deadline of its own and no queueing again: a failure goes to the
// caller, and stopping early depends on the caller's token.
QCoro::Task<void> ReceiptEmailQueue::syncToRemote(SyncEvent event, CancellationToken cancel)
{
    QCoro::Task<void> delivery = m_deliver(event.data, std::move(cancel));
    co_await delivery;
}

}  // namespace brelvo
