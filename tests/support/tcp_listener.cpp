/*
 * Accepts connections on loopback and gathers their bytes in one shared buffer, so bytes from
 * several connections follow one another as they arrive. A fast listener reads on `readyRead`, a
 * slow one on a timer. Both work through signals, so the test must run the event loop, as
 * `waitForBytes` does.
 */
#include "tcp_listener.h"

#include "run_task.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace brelvo::test {

RecordingTcpListener::RecordingTcpListener(quint16 port)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_closed; });
            if (m_slow) {
                takeSlowly(socket);
                continue;
            }
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_received += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_server.listen(QHostAddress::LocalHost, port);
}

// The server already listens when `m_slow` is set, but connections are handled from the event
// loop, so the first one finds it set.
RecordingTcpListener::RecordingTcpListener(SlowReading reading) : RecordingTcpListener(quint16(0))
{
    m_slow = reading;
    // Accepted connections inherit the listening socket's small buffer, so the sender's bytes
    // wait on its side until they are taken.
    const int bufferBytes = 4096;
    ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
}

void RecordingTcpListener::takeSlowly(QTcpSocket* socket)
{
    // Without this limit Qt would read ahead into its own buffer and the sender would never be
    // held back.
    socket->setReadBufferSize(m_slow->bytesPerTick);
    auto* ticks = new QTimer(socket);
    ticks->setInterval(m_slow->tick);
    QPointer<QTcpSocket> alive(socket);
    connect(ticks, &QTimer::timeout, this, [this, alive] {
        if (!alive)
            return;
        if (m_slow->stopAfter && m_received.size() >= *m_slow->stopAfter)
            return;
        // With 4096 a tick and `stopAfter` 10000, the ticks take 4096, 4096 and then 1808, so the
        // total stops exactly at the limit.
        qsizetype wanted = m_slow->bytesPerTick;
        if (m_slow->stopAfter)
            wanted = std::min(wanted, *m_slow->stopAfter - m_received.size());
        m_received += alive->read(wanted);
    });
    ticks->start();
    // Kept until the test ends: a closed connection's last bytes are still taken slowly.
}

bool RecordingTcpListener::waitForBytes(qsizetype count, std::chrono::milliseconds timeout)
{
    return waitUntil([&] { return m_received.size() >= count; }, timeout);
}

// The system picks a free port; once closed, connections to it are refused unless something else
// takes it.
quint16 closedLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

}  // namespace brelvo::test
