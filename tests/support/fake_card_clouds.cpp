/*
 * Two https servers that register their routes in their constructors and answer from queues the
 * test fills. FakeVerifone replies to the payment request itself, using up one scripted answer
 * each time and approving once none is left. FakeSmartpay takes a start, hands out a polling
 * address and gives the outcome through later polls. Both play silence by keeping the responder
 * without writing to it, so the caller has to run into its own timeout.
 */
#include "fake_card_clouds.h"

#include "test_tls.h"

#include <QJsonDocument>

namespace brelvo::test {

FakeVerifone::FakeVerifone() : HttpFake(TestTlsIdentity::shared().certificate, TestTlsIdentity::shared().key)
{
    const LaterHandler pay = [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Without a script a payment is approved, so a test needs to script only what differs.
        Scripted next{false, 200, {}, QJsonObject{{"result", "SUCCESS"}, {"final_message", "APPROVED"}}};
        if (!m_scripted.empty()) {
            next = m_scripted.front();
            m_scripted.pop_front();
        }
        if (next.silent) {
            // The responder moves into a member because it must outlive this handler for the
            // request to stay open.
            m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        QByteArray body = next.body;
        if (body.isEmpty()) {
            QJsonObject answer = next.answer;
            // The request's own reference replaces any in the scripted answer, so the test need
            // not know it beforehand. A raw body skips this and goes out untouched.
            answer.insert(QStringLiteral("reference_id"),
                          QJsonDocument::fromJson(request.body()).object().value("reference_id"));
            body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
        }
        QHttpServerResponse(QByteArrayLiteral("application/json"), body,
                            static_cast<QHttpServerResponse::StatusCode>(next.status))
            .write(std::move(responder));
    };
    // Purchases and refunds share one handler and so one queue: the next scripted answer goes to
    // whichever arrives first.
    handleLater(QHttpServerRequest::Method::Post, QStringLiteral("/api/v2/purchase/brelvo"), pay);
    handleLater(QHttpServerRequest::Method::Post, QStringLiteral("/api/v2/refund/brelvo"), pay);
}

FakeVerifone::~FakeVerifone() = default;

QString FakeVerifone::baseAddress() const
{
    return baseUrl().toString() + QStringLiteral("/api/v2");
}

void FakeVerifone::answerNext(int status, QJsonObject answer)
{
    m_scripted.push_back({false, status, {}, std::move(answer)});
}

void FakeVerifone::answerNextRaw(int status, QByteArray body)
{
    m_scripted.push_back({false, status, std::move(body), {}});
}

void FakeVerifone::stayNextSilent()
{
    // The status of 0 is never sent, as silence is checked before a response is built.
    m_scripted.push_back({true, 0, {}, {}});
}

FakeSmartpay::FakeSmartpay() : HttpFake(TestTlsIdentity::shared().certificate, TestTlsIdentity::shared().key)
{
    // Until playPolls replaces it, this single entry answers every poll, so a started transaction
    // is accepted at once.
    m_polls.push_back({200, status("COMPLETED", {{"TransactionResult", "OK-ACCEPTED"},
                                                 {"AmountSurcharge", "150"},
                                                 {"Receipt", "SMARTPAY RECEIPT"}})});
    handleLater(QHttpServerRequest::Method::Post, QStringLiteral("/POS/Transaction"),
                [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
                    // The order matters when several settings are on: silence wins over a refusal,
                    // and a refusal over a fixed answer.
                    if (m_silentStarts) {
                        m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                        return;
                    }
                    if (m_startRefusal) {
                        QHttpServerResponse(QJsonObject{{"error", "upstream failed"}},
                                            static_cast<QHttpServerResponse::StatusCode>(*m_startRefusal))
                            .write(std::move(responder));
                        return;
                    }
                    if (m_startAnswer) {
                        jsonResponse(*m_startAnswer).write(std::move(responder));
                        return;
                    }
                    const QString id = QStringLiteral("sp-txn-%1").arg(transactions().size());
                    // An address set by the test is passed on as it stands, so a start can point
                    // the till at some other place.
                    const QString polling =
                        m_pollingAddress.isEmpty() ? baseAddress() + QStringLiteral("/poll/") + id : m_pollingAddress;
                    jsonResponse({{"transactionId", id}, {"data", QJsonObject{{"PollingUrl", polling}}}})
                        .write(std::move(responder));
                });
    handleLater(
        QHttpServerRequest::Method::Get, QStringLiteral("/POS/poll/sp-txn-1"),
        [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
            ++m_pollCount;
            // The entry is copied before the queue changes. The queue must hold at least one, so
            // playPolls needs a non-empty list.
            auto [code, answer] = m_polls.front();
            // The last entry stays: after PENDING and COMPLETED, the third poll gets COMPLETED
            // again.
            if (m_polls.size() > 1)
                m_polls.pop_front();
            // Codes of 0 and below are instructions to the fake, not HTTP statuses, so they are
            // handled before the cast further down.
            if (code == 0) {
                m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                return;
            }
            // This page goes out with the default status 200, so only its content shows the caller
            // that something is wrong.
            if (code < 0) {
                QHttpServerResponse(QByteArrayLiteral("text/html"), QByteArrayLiteral("<html>Bad Gateway</html>"))
                    .write(std::move(responder));
                return;
            }
            answer.insert(QStringLiteral("transactionId"), QStringLiteral("sp-txn-1"));
            QHttpServerResponse(answer, static_cast<QHttpServerResponse::StatusCode>(code)).write(std::move(responder));
        });
}

FakeSmartpay::~FakeSmartpay() = default;

QString FakeSmartpay::baseAddress() const
{
    return baseUrl().toString() + QStringLiteral("/POS");
}

QJsonObject FakeSmartpay::status(const QString& transactionStatus, const QJsonObject& data)
{
    return {{"transactionStatus", transactionStatus}, {"data", data}};
}

}  // namespace brelvo::test
