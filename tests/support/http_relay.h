#pragma once

// An HTTP relay in front of a peer: forwards every request and hands back the peer's answer,
// except where a rule says to answer a request itself, after forwarding it or instead of it.
// Shows what a client does when an answer is lost after the peer acted on the request.

#include "http_fake.h"

#include <QAbstractHttpServer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brelvo::test {

class HttpRelay : public QAbstractHttpServer {
public:
    struct Answer {
        int status = 500;
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("application/x-amz-json-1.0");
        bool forwardFirst = true;   // the peer still receives and acts on the request
    };
    using Rule = std::function<std::optional<Answer>(const RecordedRequest&)>;

    explicit HttpRelay(QUrl target);

    QUrl url() const;
    void answerWith(Rule rule) { m_rule = std::move(rule); }
    // Requests that `matches` keeps waiting, unsent, until `release` forwards them in their order:
    // what a client does when another's request lands between two of its own.
    void holdWhen(std::function<bool(const RecordedRequest&)> matches) { m_hold = std::move(matches); }
    int held() const { return static_cast<int>(m_held.size()); }
    void release();
    const QList<RecordedRequest>& requests() const { return m_requests; }
    int answered() const { return m_answered; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    void forward(const RecordedRequest& recorded, std::shared_ptr<QHttpServerResponder> responder,
                 std::optional<Answer> own, QPointer<QTcpSocket> alive);

    QUrl m_target;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
    Rule m_rule;
    std::function<bool(const RecordedRequest&)> m_hold;
    std::vector<std::function<void()>> m_held;
    QList<RecordedRequest> m_requests;
    int m_answered = 0;
};

}  // namespace brelvo::test
