#pragma once

// Receipt e-mails: sent at once when the device is online, otherwise queued as a change of
// entity type "receiptEmail" that the change queue sends once the connection is back. A queued
// e-mail lives only in the change log.

#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "core/storage/document_database.h"
#include "core/sync/sync_repository.h"
#include "features/print/model/capture_printer.h"
#include "features/print/services/email/receipt_email_service.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace brelvo {

// No answer came from the mail service in time: the e-mail may have gone, and is kept
// unconfirmed for staff rather than queued.
class EmailMayHaveGoneException : public AppException {
public:
    EmailMayHaveGoneException();
};

class ReceiptEmailQueue : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("receiptEmail");
    // Queued sends begun and not known to have ended, by change id: the e-mail, "startedAt" and,
    // once a resend found it here, "unconfirmed". The mail service takes no idempotency key, so
    // such an e-mail may have gone out: it is kept for staff to send again, never sent twice. A
    // send that went is marked "sent" until its change has left the log, so a resend after a
    // crash in between knows it is done.
    static inline const StringStore startedStore{QStringLiteral("receipt_email_started")};
    static constexpr std::chrono::seconds sendTimeout{15};

    // Sends one rendered e-mail: the map of "to", "subject", "plain", "html" and "siteName".
    using Delivery = std::function<QCoro::Task<void>(QJsonObject email, CancellationToken cancel)>;

    // Without a delivery, ReceiptEmailService's.
    explicit ReceiptEmailQueue(ProviderContainer& container, Delivery deliver = {});

    // True when the e-mail went out now, false when it was queued.
    QCoro::Task<bool> send(QString message, const CapturePrinter& printer, QString siteName, QString subject,
                           QString to);
    // A "to" that is not one address, a refusal by SES or a missing sender fails and queues
    // nothing; only an outage queues. No answer within `sendTimeout` fails too: the e-mail may
    // have gone, so it is kept unconfirmed rather than queued.
    QCoro::Task<bool> sendRendered(QJsonObject email);

    // The snack bar's text after `send`; `what` is "Receipt", "Voucher" or "Statement".
    static QString sentMessage(bool sent, const QString& what, const QString& to);

    AfterCommit applyCreate(const QJsonObject&) override { return {}; }
    AfterCommit applyUpdate(const QJsonObject&) override { return {}; }
    AfterCommit applyDelete(const QJsonObject&) override;
    // Sends a queued e-mail once: a send whose answer was lost, or that the till stopped during,
    // is not sent again but kept in `startedStore` as unconfirmed.
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;
    // The e-mails that may or may not have gone out, oldest first, each with its mark's "id".
    QList<QJsonObject> unconfirmed();
    // Staff found the kept e-mail did not arrive: it goes now, or is queued when offline. A
    // failure keeps it, unless the new send may have gone too, which is kept in its place.
    QCoro::Task<bool> sendAgain(QString id);
    // Staff found it arrived.
    void dismiss(const QString& id);

private:
    // Forgets the "sent" marks of changes no longer in the log, once a run.
    void forgetSentMarks();
    bool m_sentMarksForgotten = false;

    DocumentDatabase& database();

    ProviderContainer& m_container;
    Delivery m_deliver;
};

// Over the session's credentials and settings.
extern const Provider<ReceiptEmailService> receiptEmailServiceProvider;

// The override point for a different delivery.
extern const Provider<ReceiptEmailQueue> receiptEmailQueueProvider;

}  // namespace brelvo
