#pragma once

// What the drain's puts cost the interface thread without the network manager: HTTP/1.1 over
// keep-alive connections of our own on the calling thread, one request in flight on each, the
// answer read by its length, its chunks or the close, TLS through QSslSocket with the request's
// configuration. The manager spends several objects, a second thread and queued signals on
// every reply; this spends a write and a read. Failures end as HttpClient's do.

#include "base/async/cancellation_token.h"
#include "base/clock.h"
#include "utils/http_client.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <QCoro/QCoroTask>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <poll.h>
#endif

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brelvo::bench {

// Reads one answer from its bytes as they come.
class HttpAnswerReader {
public:
    enum class State { reading, done, failed };

    // Reads what it can of `in` from `*used` on and moves `*used` past it.
    State feed(const QByteArray& in, qsizetype* used);
    // The peer closed: an answer read to its close ends there; any other was cut short.
    State closed();

    // Whether the connection may carry another request after this answer.
    bool keepAlive() const { return m_keepAlive; }
    HttpResponse take() { return std::move(m_response); }

private:
    enum class Stage { head, body, untilClose, chunkSize, chunk, chunkEnd, trailer };

    State fail() { return m_state = State::failed; }
    bool readHead(QByteArrayView head);

    State m_state = State::reading;
    Stage m_stage = Stage::head;
    qint64 m_left = 0;
    bool m_keepAlive = true;
    HttpResponse m_response;
};

class KeepAliveConnections {
public:
    KeepAliveConnections();
    // Closes every connection; a request still waiting ends at its deadline or its cancel.
    ~KeepAliveConnections();
    KeepAliveConnections(const KeepAliveConnections&) = delete;
    KeepAliveConnections& operator=(const KeepAliveConnections&) = delete;

    // Ends as HttpClient::send does: any answer returned; a refused, broken or cut connection
    // HttpTransportException with the socket's words, the deadline TimeoutException, a cancel
    // RequestCancelledException (resumed inside the cancel). TLS uses the request's configuration,
    // the system's by default.
    QCoro::Task<HttpResponse> send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                   std::chrono::milliseconds timeout, CancellationToken cancel, Clock& clock);

    // Ends what is in flight as cancelled (from the event loop) and closes every connection.
    void dispose();

    class Connection;
    struct Exchange;

private:
    std::shared_ptr<Connection> connectionFor(const QNetworkRequest& request);

    std::vector<std::shared_ptr<Connection>> m_connections;
};

inline HttpAnswerReader::State HttpAnswerReader::feed(const QByteArray& in, qsizetype* used)
{
    qsizetype at = *used;
    const auto takeBody = [&] {
        const qsizetype take = std::min<qsizetype>(m_left, in.size() - at);
        m_response.body.append(in.constData() + at, take);
        at += take;
        m_left -= take;
        return m_left == 0;
    };
    while (m_state == State::reading) {
        if (m_stage == Stage::head) {
            const qsizetype end = in.indexOf("\r\n\r\n", at);
            if (end < 0)
                break;
            if (!readHead(QByteArrayView(in).sliced(at, end - at))) {
                fail();
                break;
            }
            at = end + 4;
        } else if (m_stage == Stage::body) {
            if (!takeBody())
                break;
            m_state = State::done;
        } else if (m_stage == Stage::untilClose) {
            m_response.body.append(in.constData() + at, in.size() - at);
            at = in.size();
            break;
        } else if (m_stage == Stage::chunk) {
            if (!takeBody())
                break;
            m_stage = Stage::chunkEnd;
        } else if (m_stage == Stage::chunkEnd) {
            if (in.size() - at < 2)
                break;
            if (in[at] != '\r' || in[at + 1] != '\n') {
                fail();
                break;
            }
            at += 2;
            m_stage = Stage::chunkSize;
        } else {
            // A chunk's size line, or a trailer line after the last chunk.
            const qsizetype end = in.indexOf("\r\n", at);
            if (end < 0)
                break;
            const QByteArrayView line = QByteArrayView(in).sliced(at, end - at);
            at = end + 2;
            if (m_stage == Stage::trailer) {
                if (line.isEmpty())
                    m_state = State::done;
                continue;
            }
            const qsizetype semicolon = line.indexOf(';');
            bool ok = false;
            m_left = (semicolon < 0 ? line : line.first(semicolon)).trimmed().toLongLong(&ok, 16);
            if (!ok || m_left < 0) {
                fail();
                break;
            }
            m_stage = m_left == 0 ? Stage::trailer : Stage::chunk;
        }
    }
    *used = at;
    return m_state;
}

inline HttpAnswerReader::State HttpAnswerReader::closed()
{
    if (m_state == State::reading)
        m_state = m_stage == Stage::untilClose ? State::done : State::failed;
    return m_state;
}

inline bool HttpAnswerReader::readHead(QByteArrayView head)
{
    qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArrayView statusLine = lineEnd < 0 ? head : head.first(lineEnd);
    // "HTTP/1.1 200 OK"
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ')
        return false;
    bool ok = false;
    const int status = statusLine.sliced(9, 3).toInt(&ok);
    if (!ok || status < 100)
        return false;
    HttpResponse response;
    response.status = status;
    if (statusLine.size() > 13)
        response.reason = statusLine.sliced(13).toByteArray();
    qint64 length = -1;
    bool chunked = false;
    std::optional<bool> persistent;
    while (lineEnd >= 0) {
        const qsizetype from = lineEnd + 2;
        lineEnd = head.indexOf("\r\n", from);
        const QByteArrayView line = lineEnd < 0 ? head.sliced(from) : head.sliced(from, lineEnd - from);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArrayView name = line.first(colon).trimmed();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            length = value.toLongLong(&ok);
            if (!ok || length < 0)
                return false;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            chunked = value.toByteArray().toLower().contains("chunked");
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            persistent = !value.toByteArray().toLower().contains("close");
        }
        response.headers.push_back({name.toByteArray(), value.toByteArray()});
    }
    if (status < 200)
        return status != 101;  // an interim answer ("100 Continue"): the real one follows
    m_keepAlive = persistent.value_or(statusLine[7] != '0');  // HTTP/1.0 closes unless it says not
    m_response = std::move(response);
    if (status == 204 || status == 304 || (!chunked && length == 0)) {
        m_state = State::done;
    } else if (chunked) {
        m_stage = Stage::chunkSize;
    } else if (length > 0) {
        m_stage = Stage::body;
        m_left = length;
        m_response.body.reserve(qsizetype(length));
    } else {
        m_stage = Stage::untilClose;
        m_keepAlive = false;
    }
    return true;
}

// The one resume of a request's wait: the answer, a failure, the deadline or the cancel, whichever
// comes first.
struct KeepAliveConnections::Exchange {
    std::coroutine_handle<> waiting;
    bool ended = false;
    bool timedOut = false;
    bool cancelled = false;
    std::optional<HttpResponse> answer;
    QString failure;
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;

    void end()
    {
        ended = true;
        if (const auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
    void endWith(QString why, QNetworkReply::NetworkError error)
    {
        if (ended)
            return;
        failure = std::move(why);
        code = error;
        end();
    }
};

namespace own_connections_detail {

struct ExchangeEnd {
    std::shared_ptr<KeepAliveConnections::Exchange> exchange;
    bool await_ready() const noexcept { return exchange->ended; }
    void await_suspend(std::coroutine_handle<> waiting) { exchange->waiting = waiting; }
    void await_resume() const noexcept {}
};

// Connections idle longer are closed rather than risked: the peer may be closing them as we write.
constexpr std::chrono::seconds kIdleLimit{20};

inline int defaultPort(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

inline QNetworkReply::NetworkError codeOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::SslInternalError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::SslInvalidUserDataError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError: return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError: return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError: return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyConnectionTimeoutError: return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyAuthenticationRequiredError: return QNetworkReply::ProxyAuthenticationRequiredError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

// Whether the peer said anything, its close included, on a connection that owes us nothing. The
// event loop may not have told the socket yet; the system knows.
inline bool saidSomething(qintptr descriptor)
{
#ifdef Q_OS_WIN
    WSAPOLLFD watched{SOCKET(descriptor), POLLRDNORM, 0};
    return WSAPoll(&watched, 1, 0) != 0;
#else
    pollfd watched{int(descriptor), POLLIN, 0};
    return ::poll(&watched, 1, 0) != 0;
#endif
}

}  // namespace own_connections_detail
using namespace own_connections_detail;

class KeepAliveConnections::Connection {
public:
    explicit Connection(const QNetworkRequest& request)
        : m_host(request.url().host()),
          m_port(defaultPort(request.url())),
          m_tls(request.url().scheme() == QLatin1String("https"))
    {
        if (m_tls) {
            auto* tls = new QSslSocket;
            m_tlsConfiguration = request.sslConfiguration();
            tls->setSslConfiguration(m_tlsConfiguration);
            m_socket = tls;
        } else {
            m_socket = new QTcpSocket;
        }
        QObject::connect(m_socket, &QIODevice::readyRead, m_socket, [this] { readable(); });
        QObject::connect(m_socket, &QAbstractSocket::disconnected, m_socket, [this] { closed(); });
        QObject::connect(m_socket, &QAbstractSocket::errorOccurred, m_socket,
                         [this](QAbstractSocket::SocketError error) { failed(error); });
        if (m_tls)
            static_cast<QSslSocket*>(m_socket)->connectToHostEncrypted(m_host, quint16(m_port));
        else
            m_socket->connectToHost(m_host, quint16(m_port));
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_socket != nullptr; }
    bool isBusy() const { return m_exchange != nullptr; }
    bool goesTo(const QNetworkRequest& request) const
    {
        const QUrl url = request.url();
        return url.host() == m_host && defaultPort(url) == m_port && (url.scheme() == QLatin1String("https")) == m_tls
               && (!m_tls || request.sslConfiguration() == m_tlsConfiguration);
    }
    // Free, open and silent, and not idle so long that the peer may be closing it.
    bool canTakeAnother()
    {
        if (!m_socket || m_exchange)
            return false;
        if (m_socket->state() != QAbstractSocket::ConnectedState || m_socket->bytesAvailable() > 0
            || saidSomething(m_socket->socketDescriptor()) || m_idleSince.elapsed() > kIdleLimit.count() * 1000) {
            close();
            return false;
        }
        return true;
    }

    void start(std::shared_ptr<Exchange> exchange, const QByteArray& wire)
    {
        m_exchange = std::move(exchange);
        m_reader = HttpAnswerReader();
        m_socket->write(wire);
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->flush();
    }

    // Closes the connection; the exchange on it, if any, is left to whoever ends it.
    void close()
    {
        m_exchange.reset();
        if (!m_socket)
            return;
        QTcpSocket* socket = std::exchange(m_socket, nullptr);
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();  // its own signal may be what brought us here
    }
    std::shared_ptr<Exchange> exchange() const { return m_exchange; }

private:
    void readable()
    {
        if (!m_exchange) {
            close();  // nothing was asked: whatever this is, the connection is not ours to reuse
            return;
        }
        m_in.append(m_socket->readAll());
        qsizetype used = 0;
        const HttpAnswerReader::State state = m_reader.feed(m_in, &used);
        m_in.remove(0, used);
        if (state == HttpAnswerReader::State::done)
            finish(!m_in.isEmpty());
        else if (state == HttpAnswerReader::State::failed)
            fail(QStringLiteral("the answer is not HTTP"), QNetworkReply::ProtocolFailure);
    }
    void closed()
    {
        if (m_exchange && m_reader.closed() == HttpAnswerReader::State::done)
            finish(true);
        else
            fail(QStringLiteral("Connection closed"), QNetworkReply::RemoteHostClosedError);
    }
    void failed(QAbstractSocket::SocketError error)
    {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            closed();
            return;
        }
        fail(m_socket->errorString(), codeOf(error));
    }
    // The exchange is resumed last: what its caller does next may end this connection.
    void finish(bool spent)
    {
        const std::shared_ptr<Exchange> exchange = std::exchange(m_exchange, nullptr);
        m_in.clear();
        if (spent || !m_reader.keepAlive())
            close();
        else
            m_idleSince.start();
        if (exchange->ended)
            return;
        exchange->answer = m_reader.take();
        exchange->end();
    }
    void fail(const QString& why, QNetworkReply::NetworkError code)
    {
        const std::shared_ptr<Exchange> exchange = std::exchange(m_exchange, nullptr);
        close();
        if (exchange)
            exchange->endWith(why, code);
    }

    QString m_host;
    int m_port;
    bool m_tls;
    QSslConfiguration m_tlsConfiguration;
    QTcpSocket* m_socket = nullptr;
    std::shared_ptr<Exchange> m_exchange;
    HttpAnswerReader m_reader;
    QByteArray m_in;
    QElapsedTimer m_idleSince;
};

inline KeepAliveConnections::KeepAliveConnections() = default;

inline KeepAliveConnections::~KeepAliveConnections()
{
    for (const auto& connection : m_connections)
        connection->close();
}

inline std::shared_ptr<KeepAliveConnections::Connection>
KeepAliveConnections::connectionFor(const QNetworkRequest& request)
{
    std::shared_ptr<Connection> free;
    for (const auto& connection : m_connections)
        if (!free && connection->isOpen() && connection->goesTo(request) && connection->canTakeAnother())
            free = connection;
    std::erase_if(m_connections, [](const auto& connection) { return !connection->isOpen(); });
    if (free)
        return free;
    m_connections.push_back(std::make_shared<Connection>(request));
    return m_connections.back();
}

namespace own_connections_detail {

inline QByteArray wireRequest(const QNetworkRequest& request, const QByteArray& verb, const QByteArray& body)
{
    const QUrl url = request.url();
    QByteArray target = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray wire;
    wire.reserve(640 + body.size());
    wire += verb + ' ' + target + " HTTP/1.1\r\n";
    if (!request.hasRawHeader("Host"))
        wire += "Host: " + url.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toUtf8() + "\r\n";
    for (const QByteArray& name : request.rawHeaderList()) {
        const QByteArray value = request.rawHeader(name);
        // A line break would start a header, or a request, of someone else's making.
        if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n'))
            throw std::invalid_argument("a request header holds a line break");
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            continue;
        wire += name + ": " + value + "\r\n";
    }
    wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    wire += body;
    return wire;
}

}  // namespace own_connections_detail
using namespace own_connections_detail;

inline QCoro::Task<HttpResponse> KeepAliveConnections::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                                            std::chrono::milliseconds timeout, CancellationToken cancel,
                                                            Clock& clock)
{
    if (cancel.isCancelled())
        throw RequestCancelledException("Request cancelled before it was sent");
    // Named in failures only: a request that is answered never spells its address.
    const auto named = [&request] { return request.url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo); };
    const QByteArray wire = wireRequest(request, verb, body);
    const std::shared_ptr<Connection> connection = connectionFor(request);
    const auto exchange = std::make_shared<Exchange>();
    connection->start(exchange, wire);

    // Either ends the exchange and the connection with it: half an answer may still be coming.
    const std::weak_ptr<Connection> on = connection;
    TimerHandle deadline = clock.singleShot(timeout, [exchange, on] {
        exchange->timedOut = true;
        if (const auto open = on.lock(); open && open->exchange() == exchange)
            open->close();
        exchange->end();
    });
    const CancellationRegistration onCancel = cancel.onCancel([exchange, on] {
        exchange->cancelled = true;
        if (const auto open = on.lock(); open && open->exchange() == exchange)
            open->close();
        exchange->end();
    });
    co_await ExchangeEnd{exchange};
    deadline.cancel();
    if (exchange->cancelled)
        throw RequestCancelledException(QStringLiteral("Request cancelled: %1").arg(named()).toStdString());
    if (exchange->timedOut)
        throw TimeoutException(
            QStringLiteral("TimeoutException after %1 ms: %2").arg(timeout.count()).arg(named()).toStdString());
    if (!exchange->answer)
        throw HttpTransportException(
            QStringLiteral("ClientException: %1 (%2)").arg(exchange->failure, named()).toStdString(), exchange->code);
    co_return std::move(*exchange->answer);
}

inline void KeepAliveConnections::dispose()
{
    for (const auto& connection : m_connections) {
        if (const std::shared_ptr<Exchange> exchange = connection->exchange())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [exchange] {
                    exchange->endWith(QStringLiteral("Operation canceled"), QNetworkReply::OperationCanceledError);
                },
                Qt::QueuedConnection);
        connection->close();
    }
    m_connections.clear();
}

}  // namespace brelvo::bench
