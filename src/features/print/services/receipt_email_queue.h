#pragma once

// Receipt e-mails: sent at once when the device is online, otherwise queued as a change of
// entity type "receiptEmail" that the change queue sends once the connection is back. A queued
// e-mail lives only in the change log.

#include "base/di/provider.h"
#include "core/sync/sync_repository.h"
#include "features/print/model/capture_printer.h"
#include "features/print/services/receipt_email_service.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace brelvo {

class ReceiptEmailQueue : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("receiptEmail");
    static constexpr std::chrono::seconds sendTimeout{15};

    // Sends one rendered e-mail: the map of "to", "subject", "plain", "html" and "siteName".
    using Delivery = std::function<QCoro::Task<void>(QJsonObject email, CancellationToken cancel)>;

    // Without a delivery, ReceiptEmailService's.
    explicit ReceiptEmailQueue(ProviderContainer& container, Delivery deliver = {});

    // True when the e-mail went out now, false when it was queued.
    QCoro::Task<bool> send(QString message, const CapturePrinter& printer, QString siteName, QString subject,
                           QString to);
    // A "to" that is not one address, a refusal by SES or a missing sender fails and queues
    // nothing; only an outage (or no answer within `sendTimeout`) queues.
    QCoro::Task<bool> sendRendered(QJsonObject email);

    // The snack bar's text after `send`; `what` is "Receipt", "Voucher" or "Statement".
    static QString sentMessage(bool sent, const QString& what, const QString& to);

    AfterCommit applyCreate(const QJsonObject&) override { return {}; }
    AfterCommit applyUpdate(const QJsonObject&) override { return {}; }
    AfterCommit applyDelete(const QJsonObject&) override;
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

private:
    ProviderContainer& m_container;
    Delivery m_deliver;
};

// Over the session's credentials and settings.
extern const Provider<ReceiptEmailService> receiptEmailServiceProvider;

// The override point for a different delivery.
extern const Provider<ReceiptEmailQueue> receiptEmailQueueProvider;

}  // namespace brelvo
