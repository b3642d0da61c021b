#pragma once

// The Verifone and Smartpay clouds as the till sees them, over https with the test
// certificate. Each plays what the test asks for: approval, decline, pending, no outcome,
// silence and garbage.

#include "http_fake.h"

#include <QJsonObject>

#include <deque>
#include <optional>
#include <memory>
#include <vector>

namespace brelvo::test {

// JSON posts to "/api/v2/purchase/brelvo" and "/api/v2/refund/brelvo", answered when the
// terminal is done.
class FakeVerifone : public HttpFake {
public:
    FakeVerifone();
    ~FakeVerifone() override;

    QString baseAddress() const;  // https://127.0.0.1:<port>/api/v2
    // The next payment gets this answer ({"reference_id"} is the request's); empty body: silence.
    void answerNext(int status, QJsonObject answer);
    void answerNextRaw(int status, QByteArray body);
    void stayNextSilent();

private:
    struct Scripted {
        bool silent = false;
        int status = 200;
        QByteArray body;
        QJsonObject answer;
    };
    std::deque<Scripted> m_scripted;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_silent;
};

// Form posts to "/POS/Transaction", answered with a transaction id and a polling address that
// "/POS/poll/<id>" serves.
class FakeSmartpay : public HttpFake {
public:
    FakeSmartpay();
    ~FakeSmartpay() override;

    QString baseAddress() const;  // https://127.0.0.1:<port>/POS
    // The polling address the next transaction answer gives; its own by default.
    void setPollingAddress(QString address) { m_pollingAddress = std::move(address); }
    // Each poll takes the next status answer; the last one repeats. A status of 0 is silence,
    // -1 a page that is not JSON.
    void playPolls(std::vector<std::pair<int, QJsonObject>> answers) { m_polls = {answers.begin(), answers.end()}; }
    static QJsonObject status(const QString& transactionStatus, const QJsonObject& data);
    // Every later start answers with `answer` as it stands, or not at all.
    void answerStartsWith(QJsonObject answer) { m_startAnswer = std::move(answer); }
    void silenceStarts() { m_silentStarts = true; }
    // Every later start is refused with this HTTP status (after the cloud has read it).
    void refuseStartsWith(int status) { m_startRefusal = status; }

    QList<RecordedRequest> transactions() const { return requestsTo(QStringLiteral("/POS/Transaction")); }
    int polls() const { return m_pollCount; }

private:
    QString m_pollingAddress;
    std::optional<QJsonObject> m_startAnswer;
    bool m_silentStarts = false;
    std::optional<int> m_startRefusal;
    std::deque<std::pair<int, QJsonObject>> m_polls;
    int m_pollCount = 0;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_silent;
};

}  // namespace brelvo::test
