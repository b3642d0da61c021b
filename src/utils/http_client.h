#pragma once

#include "base/clock.h"
#include "exceptions/transport_exception.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>

#include <QCoro/QCoroTask>

#include "base/async/cancellation_token.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace brelvo {

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray reason;  // the status line's phrase ("Not Found"); empty when the peer gave none

    QByteArray header(const QByteArray& name) const;   // case-insensitive; empty when absent
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// The request did not complete in time. Always an outage to the connectivity rules.
class TimeoutException : public TransportException {
public:
    using TransportException::TransportException;
};

// The peer could not be reached or the connection broke: no answer to read. The text starts
// with "ClientException: " and carries the network layer's own words ("Connection refused");
// the network layer's code is what the offline rules read.
class HttpTransportException : public TransportException {
public:
    explicit HttpTransportException(const std::string& text,
                                    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError)
        : TransportException(text), m_code(code)
    {
    }
    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};

// The caller gave up on the request and it was aborted; nothing of an answer is read.
class RequestCancelledException : public TransportException {
public:
    using TransportException::TransportException;
};

// A failure that carries the peer's own answer (an HTTP status), which proves the network
// works whatever the answer says.
class ServiceReplyException : public TransportException {
public:
    ServiceReplyException(const std::string& what, int status) : TransportException(what), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

// Whether a network-layer failure means the device cannot reach the peer at all (host not
// found, refused, reset or closed, TLS failure, time-out, proxy unreachable).
bool isOutageCode(QNetworkReply::NetworkError code);

// The one way the application sends HTTP. Any answer, whatever its status, is returned; only a
// missing answer throws.
class HttpClient {
public:
    explicit HttpClient(QByteArray userAgent = QByteArrayLiteral("Brelvo Agent"));
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A cancelled `cancel` aborts the request and throws RequestCancelledException. The deadline
    // runs on `clock`, so callers on a fake clock time out when the test says.
    QCoro::Task<HttpResponse> send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                   std::chrono::milliseconds timeout, CancellationToken cancel = {},
                                   Clock& clock = Clock::system());
    QCoro::Task<HttpResponse> send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                   std::chrono::milliseconds timeout, Clock& clock)
    {
        return send(std::move(request), std::move(verb), std::move(body), timeout, CancellationToken{}, clock);
    }

    QNetworkAccessManager* getClient() { return &m_lanes.front()->network; }
    // Aborts what is in flight; later sends still work on fresh connections.
    void dispose();

private:
    // One of the few managers that requests at once are spread over (see laneForNextRequest).
    struct Lane {
        QNetworkAccessManager network;
        std::shared_ptr<int> inFlight = std::make_shared<int>(0);
    };
    Lane& laneForNextRequest();

    std::vector<std::unique_ptr<Lane>> m_lanes;
    QByteArray m_userAgent;
};

}  // namespace brelvo
