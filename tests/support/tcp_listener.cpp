#include "tcp_listener.h"

#include "run_task.h"

#include <QTcpSocket>

namespace brelvo::test {

RecordingTcpListener::RecordingTcpListener()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_received += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

bool RecordingTcpListener::waitForBytes(qsizetype count, std::chrono::milliseconds timeout)
{
    return waitUntil([&] { return m_received.size() >= count; }, timeout);
}

quint16 closedLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

}  // namespace brelvo::test
