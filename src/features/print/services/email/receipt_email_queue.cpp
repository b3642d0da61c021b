/*
 * Sends receipt e-mails at once when it can, and otherwise records them in the sync log, from
 * where syncToRemote delivers them later. Both paths share the records in startedStore, which
 * remember e-mails that went or may have gone, so that these are not sent a second time unasked. A
 * direct send without an answer is kept there under a fresh id, a queued one under the id of its
 * event. Unconfirmed records wait until sendAgain or dismiss settles them.
 */
#include "features/print/services/email/receipt_email_queue.h"

#include "core/session/app_config.h"
#include "base/clock_provider.h"
#include "core/deadline.h"
#include "core/connectivity/offline_error.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"
#include "utils/http_client.h"
#include "utils/json_fields.h"
#include "utils/log_categories.h"

#include <QSet>
#include <QUuid>

#include <algorithm>

namespace brelvo {

namespace {

// Gives a delivery without a result the value true, so it can be awaited under the deadline as a
// Task<bool>. Failure still arrives as an exception, not as false.
QCoro::Task<bool> deliveredInTime(QCoro::Task<void> delivery)
{
    co_await std::move(delivery);
    co_return true;
}

// A time-out can come from the deadline around the send or from the network layer itself; both
// leave open whether the e-mail went. An exception_ptr can be examined just by rethrowing it.
bool isTimeout(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutException&) {
        return true;
    } catch (const HttpTransportException& transport) {
        return transport.code() == QNetworkReply::TimeoutError;
    } catch (...) {
        return false;
    }
}

// A failure that proves the mail service never took the e-mail: no connection was made, or the
// service answered with a refusal.
bool neverReachedService(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpTransportException& transport) {
        switch (transport.code()) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
            return true;
        // Other network errors, such as a connection lost midway, may strike after the service has
        // taken the e-mail, so they do not count as proof.
        default:
            return false;
        }
    } catch (const ServiceReplyException&) {
        return true;
    } catch (const AppConfigMissingException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

const Provider<ReceiptEmailService> receiptEmailServiceProvider{
    [](Ref& ref) { return std::make_unique<ReceiptEmailService>(ref.read(outgoingMailProvider)); }};

const Provider<ReceiptEmailQueue> receiptEmailQueueProvider{
    [](Ref& ref) { return std::make_unique<ReceiptEmailQueue>(ref.container()); }};

ReceiptEmailQueue::ReceiptEmailQueue(ProviderContainer& container, Delivery deliver)
    : m_container(container), m_deliver(std::move(deliver))
{
    // The keys read here have to match those send writes. The e-mail travels as JSON so that a
    // direct send and one from the log take the same route; a missing field becomes an empty
    // string.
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
    // Rendered before the first suspension, as printer is a reference that may not outlive it.
    // What follows needs just the JSON, so a queued e-mail later goes out with the content it had
    // now.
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

EmailMayHaveGoneException::EmailMayHaveGoneException()
    : AppException(QStringLiteral("No answer from the mail service: the e-mail may have been sent. Send it again only "
                                  "if it did not arrive."))
{
}

QCoro::Task<bool> ReceiptEmailQueue::sendRendered(QJsonObject email)
{
    // Checked ahead of sending and queueing, so an address that is refused does not end up in the
    // log.
    ReceiptEmailService::requireOneAddress(JsonFields(email, kTolerantJson).valueOr<QString>(QStringLiteral("to"), {}));
    CancellationSource abandon;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> delivered = withDeadline(deliveredInTime(m_deliver(email, abandon.token())),
                                                   m_container.read(clockProvider), sendTimeout);
        co_await delivered;
        co_return true;
    } catch (const AppConfigMissingException&) {
        throw;  // its text reads as an outage, but no connection will bring the sender
    } catch (...) {
        failure = std::current_exception();
    }
    // Other errors go straight to the caller and nothing is queued. A time-out has to count as
    // offline here, or the branch for it below would not be reached.
    if (!isOfflineError(failure))
        std::rethrow_exception(failure);
    abandon.cancel();  // a send still waiting after the time-out goes no further
    if (isTimeout(failure)) {
        // No answer in time: it may have gone, so it is not queued to go again but kept for
        // staff to send again if it did not arrive.
        QJsonObject kept = email;
        kept.insert(QStringLiteral("startedAt"), m_container.read(clockProvider).now().toString(Qt::ISODateWithMs));
        kept.insert(QStringLiteral("unconfirmed"), true);
        // A direct send has no sync event whose id could be used, so the record gets a new one.
        database().put(startedStore, QUuid::createUuid().toString(QUuid::WithoutBraces), kept);
        throw EmailMayHaveGoneException();
    }
    QCoro::Task<void> recording =
        m_container.read(syncCoordinatorProvider).recordChange(email, entityType, QStringLiteral("create"));
    co_await recording;
    // False means queued, not failed; sentMessage words the two outcomes.
    co_return false;
}

QString ReceiptEmailQueue::sentMessage(bool sent, const QString& what, const QString& to)
{
    return sent ? what + QStringLiteral(" emailed to ") + to
                : what + QStringLiteral(" will be emailed to ") + to + QStringLiteral(" when you're back online");
}

// sendRendered records nothing but creates, so there is no delete to carry out.
AfterCommit ReceiptEmailQueue::applyDelete(const QJsonObject&)
{
    throw AppException(QStringLiteral("Queued emails are create-only"));
}

DocumentDatabase& ReceiptEmailQueue::database()
{
    return m_container.read(localEventLogProvider).database();
}

QList<QJsonObject> ReceiptEmailQueue::unconfirmed()
{
    QList<QJsonObject> found;
    for (const Record<QString>& record : database().find(startedStore)) {
        QJsonObject kept = record.value.toObject();
        // Skips marks of sends still under way and of e-mails known to have gone; neither needs a
        // decision.
        if (!kept.value(QStringLiteral("unconfirmed")).toBool())
            continue;
        // Added to the returned copy alone, so that a caller can name the record to sendAgain or
        // dismiss.
        kept.insert(QStringLiteral("id"), record.key);
        found.append(kept);
    }
    // The times share one ISO layout with the largest unit first, so comparing them as text puts
    // the oldest first.
    std::stable_sort(found.begin(), found.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("startedAt")).toString() < b.value(QStringLiteral("startedAt")).toString();
    });
    return found;
}

QCoro::Task<bool> ReceiptEmailQueue::sendAgain(QString id)
{
    DocumentDatabase& db = database();
    const std::optional<QJsonValue> kept = db.get(startedStore, id);
    if (!kept)
        throw AppException(QStringLiteral("That e-mail is no longer kept."));
    QJsonObject email = kept->toObject();
    // A leftover "unconfirmed" would pass through the log into the mark syncToRemote makes, and
    // the e-mail would be listed as unconfirmed while still being sent.
    for (const char* mark : {"startedAt", "unconfirmed", "id"})
        email.remove(QLatin1String(mark));
    // Removed before the attempt: another time-out makes sendRendered keep the e-mail under a new
    // id, and the old record would then be a duplicate. That is also why that exception is passed
    // on without restoring anything.
    db.remove(startedStore, id);
    try {
        QCoro::Task<bool> sending = sendRendered(std::move(email));
        co_return co_await sending;
    } catch (const EmailMayHaveGoneException&) {
        throw;
    } catch (...) {
        // Puts back the untouched original under its old id, so it keeps its first startedAt and
        // its place in the list.
        db.put(startedStore, id, *kept);
        throw;
    }
}

void ReceiptEmailQueue::dismiss(const QString& id) { database().remove(startedStore, id); }

void ReceiptEmailQueue::forgetSentMarks()
{
    // The exchange sets the flag and returns its old value, so the clearing runs at most once for
    // each queue object.
    if (std::exchange(m_sentMarksForgotten, true))
        return;
    // A sent mark has to stay while its event is still in the log, because that event can come
    // back to syncToRemote and the mark is what stops a second e-mail.
    QSet<QString> queued;
    for (const SyncEvent& event : m_container.read(localEventLogProvider).getPending(std::nullopt, entityType))
        queued.insert(event.id);
    DocumentDatabase& db = database();
    db.transaction([&] {
        for (const Record<QString>& record : db.find(startedStore))
            if (record.value.toObject().value(QStringLiteral("sent")).toBool() && !queued.contains(record.key))
                db.remove(startedStore, record.key);
    });
}

QCoro::Task<void> ReceiptEmailQueue::syncToRemote(SyncEvent event, CancellationToken cancel)
{
    forgetSentMarks();
    DocumentDatabase& db = database();
    // A mark under this id means an earlier attempt had begun. If it says sent, nothing is left to
    // do; if it is already unconfirmed, staff have been told; with neither, the outcome is unknown
    // and it is flagged now.
    if (std::optional<QJsonValue> started = db.get(startedStore, event.id)) {
        QJsonObject kept = started->toObject();
        // It went: the answered change had not yet left the log when the till stopped.
        if (kept.value(QStringLiteral("sent")).toBool())
            co_return;
        if (!kept.value(QStringLiteral("unconfirmed")).toBool()) {
            kept.insert(QStringLiteral("unconfirmed"), true);
            db.put(startedStore, event.id, kept);
            const QString message =
                QStringLiteral("An e-mail to %1 may already have been sent and was not sent again")
                    .arg(event.data.value(QStringLiteral("to")).toString());
            qCWarning(lcSync).noquote() << QStringLiteral("ReceiptEmailQueue: ") + message;
            // The flag is stored before the notice is raised, so an exception here loses the
            // notice but not the record.
            try {
                SyncNotices& notices = m_container.read(syncCoordinatorProvider).notices();
                emit notices.changeSetAside(event, message, QJsonObject{{QStringLiteral("changeId"), event.id}});
            } catch (const std::exception&) {
            }
        }
        // Returns normally instead of throwing, so the event is not reported as failed and the
        // decision is left to staff.
        co_return;
    }
    // Tested before the mark is written. A mark left by a send that had not begun would make the
    // next attempt treat the e-mail as possibly sent.
    if (cancel.isCancelled())
        throw RequestCancelledException("The e-mail's send was abandoned before it began");
    // Marked before the mail service hears of it: from here a resend may be a second copy.
    QJsonObject started = event.data;
    started.insert(QStringLiteral("startedAt"), m_container.read(clockProvider).now().toString(Qt::ISODateWithMs));
    db.put(startedStore, event.id, started);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> delivery = m_deliver(event.data, std::move(cancel));
        co_await delivery;
    } catch (...) {
        failure = std::current_exception();
    }
    // The new record replaces the whole mark, dropping the e-mail's content; the outcome and the
    // time are enough from here on.
    if (!failure) {
        // Answered changes leave the log in batches: until this one has, a resend is no e-mail.
        db.put(startedStore, event.id, QJsonObject{{QStringLiteral("sent"), true},
                                                   {QStringLiteral("startedAt"), started.value(QStringLiteral("startedAt"))}});
        co_return;
    }
    // Known not to have reached the mail service: a resend is safe.
    if (neverReachedService(failure))
        db.remove(startedStore, event.id);
    // What the next attempt does depends on the mark: after a refused connection it is gone and
    // the e-mail is sent again, after a time-out it is still there and the e-mail becomes
    // unconfirmed.
    std::rethrow_exception(failure);
}

}  // namespace brelvo
