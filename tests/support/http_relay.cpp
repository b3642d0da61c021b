/*
 * Takes each request in through handleRequest, records it, asks the rule for an answer, and then
 * either parks it or passes it to forward. Parked requests wait as closures until release runs
 * them, so both routes end in the same forward. Unless the rule replaces the peer altogether, the
 * client is answered later, once the peer's reply has finished.
 */
#include "http_relay.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace brelvo::test {

namespace {

QByteArray verbOf(QHttpServerRequest::Method method)
{
    using Method = QHttpServerRequest::Method;
    switch (method) {
    case Method::Get: return "GET";
    case Method::Put: return "PUT";
    case Method::Delete: return "DELETE";
    case Method::Patch: return "PATCH";
    case Method::Head: return "HEAD";
    default: return "POST";
    }
}

}  // namespace

HttpRelay::HttpRelay(QUrl target) : m_target(std::move(target))
{
    m_port = listen(QHostAddress::LocalHost, 0);
}

QUrl HttpRelay::url() const
{
    QUrl url = m_target;
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    return url;
}

bool HttpRelay::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    RecordedRequest recorded{request.method(), request.url().path(), request.query(), request.headers(), request.body()};
    m_requests.push_back(recorded);
    // The rule is asked once, on arrival, so a rule set while a request is held does not change
    // its answer.
    const std::optional<Answer> own = m_rule ? m_rule(recorded) : std::nullopt;
    // Shared because a responder can only be moved, while the std::function that holds a parked
    // request must be copyable.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // A client that gave up on a held request takes its socket, and the responder's, with it.
    const QPointer<QTcpSocket> alive(socket);
    if (m_hold && m_hold(recorded)) {
        m_held.push_back([this, recorded, responder, own, alive] { forward(recorded, responder, own, alive); });
        return true;
    }
    forward(recorded, responder, own, alive);
    return true;
}

void HttpRelay::release()
{
    std::vector<std::function<void()>> held;
    held.swap(m_held);
    for (const std::function<void()>& send : held)
        send();
}

void HttpRelay::forward(const RecordedRequest& recorded, std::shared_ptr<QHttpServerResponder> responder,
                        std::optional<Answer> own, QPointer<QTcpSocket> alive)
{
    // A held request whose client has gone is dropped here, and the peer never sees it.
    if (!alive)
        return;
    const auto answerOwn = [this, responder, own] {
        responder->write(own->body, own->contentType, static_cast<QHttpServerResponder::StatusCode>(own->status));
        ++m_answered;
    };
    if (own && !own->forwardFirst) {
        answerOwn();
        return;
    }

    QUrl upstream = m_target;
    upstream.setPath(recorded.path);
    upstream.setQuery(recorded.query);
    QNetworkRequest forward(upstream);
    for (const auto& [name, value] : recorded.headers) {
        // These three belong to the client's connection to the relay; the network manager writes
        // its own for the peer.
        const QByteArray lower = name.toLower();
        if (lower != "host" && lower != "content-length" && lower != "connection")
            forward.setRawHeader(name, value);
    }
    QNetworkReply* reply = m_network.sendCustomRequest(forward, verbOf(recorded.method), recorded.body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, responder, own, answerOwn, alive] {
        reply->deleteLater();
        if (!alive)
            return;
        // The peer has finished by now, so its reply is thrown away and the client sees only the
        // rule's answer.
        if (own) {
            answerOwn();
            return;
        }
        // Without an HTTP status, as when the peer refuses the connection, the attribute converts
        // to 0 and the client gets 502.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        responder->write(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                         static_cast<QHttpServerResponder::StatusCode>(status ? status : 502));
        ++m_answered;
    });
}

}  // namespace brelvo::test
