#include "tcp_relay.h"

namespace brelvo::test {

TcpRelay::TcpRelay(QString targetHost, quint16 targetPort) : m_targetHost(std::move(targetHost)), m_targetPort(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpRelay::accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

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
        m_pairs.push_back({client, upstream});
        const auto forward = [](QTcpSocket* from, QTcpSocket* to) {
            return [from, to] {
                if (to->state() == QAbstractSocket::ConnectedState)
                    to->write(from->readAll());
            };
        };
        connect(client, &QTcpSocket::readyRead, upstream, forward(client, upstream));
        connect(upstream, &QTcpSocket::readyRead, client, forward(upstream, client));
        connect(upstream, &QTcpSocket::connected, client, [client, upstream] { upstream->write(client->readAll()); });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->abort(); });
        upstream->connectToHost(m_targetHost, m_targetPort);
    }
}

void TcpRelay::dropAll()
{
    for (Pair& pair : m_pairs) {
        if (pair.client) {
            pair.client->abort();
            pair.client->deleteLater();
        }
        if (pair.upstream) {
            pair.upstream->abort();
            pair.upstream->deleteLater();
        }
    }
    m_pairs.clear();
}

void TcpRelay::cut()
{
    m_cut = true;
    dropAll();
}

void TcpRelay::restore()
{
    m_cut = false;
}

}  // namespace brelvo::test
