/*
 * Listens on a loopback port and opens one upstream connection for each client it accepts, then
 * carries bytes both ways. Once `watchRequests` was called, new connections are read as HTTP
 * requests, and its two functions can cut the line before a request or an answer passes. A cut
 * resets all open pairs and lasts until `restore`, while the port stays the same throughout.
 */
#include "tcp_relay.h"

namespace brelvo::test {

TcpRelay::TcpRelay(QString targetHost, quint16 targetPort) : m_targetHost(std::move(targetHost)), m_targetPort(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpRelay::accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

// Resets the connections while the members their handlers use still exist.
TcpRelay::~TcpRelay()
{
    dropAll();
}

QUrl TcpRelay::urlFor(const QUrl& target) const
{
    QUrl url = target;
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

void TcpRelay::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        client->setParent(this);
        if (m_cut) {
            // A reset, not silence: the client learns at once that the peer is out of reach.
            client->abort();
            client->deleteLater();
            continue;
        }
        auto* upstream = new QTcpSocket(this);
        // Shared with the handlers below, so the pair outlives its removal from `m_pairs` when a
        // cut happens inside one of them.
        auto pair = std::make_shared<Pair>(Pair{client, upstream, {}});
        m_pairs.push_back(pair);
        // Until the other side is connected the bytes stay in the socket's buffer; the `connected`
        // handler below sends them on.
        const auto forward = [](QTcpSocket* from, QTcpSocket* to) {
            return [from, to] {
                if (to->state() == QAbstractSocket::ConnectedState)
                    to->write(from->readAll());
            };
        };
        // Decided when a connection is accepted: one opened before `watchRequests` goes on being
        // forwarded unread.
        if (m_watching) {
            const auto requests = [this, pair] { sendRequests(*pair); };
            connect(client, &QTcpSocket::readyRead, upstream, requests);
            // Requests that came before the upstream connected wait in `unsent`, and no further
            // `readyRead` need come for them, so this signal sends them.
            connect(upstream, &QTcpSocket::connected, client, requests);
            connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] { sendAnswer(upstream, client); });
        } else {
            connect(client, &QTcpSocket::readyRead, upstream, forward(client, upstream));
            connect(upstream, &QTcpSocket::readyRead, client, forward(upstream, client));
            connect(upstream, &QTcpSocket::connected, client, [client, upstream] { upstream->write(client->readAll()); });
        }
        // `disconnectFromHost` first writes out what is pending, so the last bytes still arrive
        // when one side closes.
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        // A peer that closes after its answer (as an HTTP/1.0 server does) has failed in nothing:
        // aborting then would throw away the part of the answer still on its way to the client,
        // and the client would send the request again.
        connect(upstream, &QTcpSocket::errorOccurred, client, [client](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                client->abort();
        });
        upstream->connectToHost(m_targetHost, m_targetPort);
    }
}

void TcpRelay::watchRequests(std::function<bool(const QByteArray& request)> cutBeforeRequest,
                             std::function<bool()> cutBeforeAnswer)
{
    m_watching = true;
    m_cutBeforeRequest = std::move(cutBeforeRequest);
    m_cutBeforeAnswer = std::move(cutBeforeAnswer);
}

void TcpRelay::loseFirstAnswerTo(QByteArray marker)
{
    // A connection kept open from before is not read request by request: new ones are.
    dropAll();
    m_answersLost = 0;
    // Set by the request's function and read by the answer's. Both outlive this call, so the flag
    // is shared, not local.
    auto losing = std::make_shared<bool>(false);
    watchRequests(
        [this, losing, marker](const QByteArray& request) {
            *losing = m_answersLost == 0 && request.contains(marker);
            // The request goes through, so the peer acts on it; what gets lost is its answer.
            return false;
        },
        [this, losing] {
            if (!*losing)
                return false;
            *losing = false;
            // Once this is 1 no later request sets the flag, so after `restore` the same request
            // sent again gets its answer.
            ++m_answersLost;
            return true;
        });
}

namespace {

// The length of the first whole request in `bytes`, or 0 while it is not all there.
qsizetype wholeRequest(const QByteArray& bytes)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return 0;
    qsizetype bodyLength = 0;
    // Splitting at the line feed leaves a carriage return on each line, which `trimmed` removes
    // from the value.
    for (const QByteArray& line : bytes.left(headEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            bodyLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    // With the blank line found at 40 and a Content-Length of 5, the request is 40 + 4 + 5 = 49
    // bytes; at 47 bytes the result is still 0. Without that header the body counts as empty.
    const qsizetype length = headEnd + 4 + bodyLength;
    return bytes.size() >= length ? length : 0;
}

}  // namespace

void TcpRelay::sendRequests(Pair& pair)
{
    if (!pair.client || !pair.upstream)
        return;
    // Read before the state is looked at, so a request arriving in pieces or too early is gathered
    // across calls.
    pair.unsent += pair.client->readAll();
    if (pair.upstream->state() != QAbstractSocket::ConnectedState)
        return;
    // One read may hold several requests; each is offered to `m_cutBeforeRequest` by itself, and
    // an unfinished rest stays in `unsent`.
    while (const qsizetype length = wholeRequest(pair.unsent)) {
        const QByteArray request = pair.unsent.left(length);
        if (m_cutBeforeRequest && m_cutBeforeRequest(request)) {
            cut();   // drops `pair` with the rest
            return;
        }
        pair.unsent.remove(0, length);
        pair.upstream->write(request);
        // Recorded after the cut was ruled out, so `requests` leaves out the one that caused it.
        m_requests.push_back(request);
    }
}

// Runs for each piece of an answer that arrives, so the function is asked once a piece, and a cut
// on the first loses the whole answer.
void TcpRelay::sendAnswer(QTcpSocket* upstream, QTcpSocket* client)
{
    if (m_cutBeforeAnswer && m_cutBeforeAnswer()) {
        cut();
        return;
    }
    client->write(upstream->readAll());
}

void TcpRelay::dropAll()
{
    // The list is emptied before the first `abort`, which emits signals at once. `deleteLater` is
    // needed because this may run inside a handler of one of these very sockets.
    for (const std::shared_ptr<Pair>& pair : std::exchange(m_pairs, {})) {
        if (pair->client) {
            pair->client->abort();
            pair->client->deleteLater();
        }
        if (pair->upstream) {
            pair->upstream->abort();
            pair->upstream->deleteLater();
        }
    }
}

void TcpRelay::cut()
{
    // Set first, so a client that connects again is reset in `accept`.
    m_cut = true;
    dropAll();
}

void TcpRelay::restore()
{
    // Lets new connections through; those that were dropped stay closed, and clients have to
    // connect again.
    m_cut = false;
}

}  // namespace brelvo::test
