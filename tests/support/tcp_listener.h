#pragma once

// A TCP listener on 127.0.0.1 that records every byte it receives, as a printer would see them.

#include <QByteArray>
#include <QTcpServer>

#include <chrono>

namespace brelvo::test {

class RecordingTcpListener : public QObject {
    Q_OBJECT
public:
    RecordingTcpListener();

    quint16 port() const { return m_server.serverPort(); }
    QByteArray received() const { return m_received; }
    int connectionCount() const { return m_connections; }
    void clear() { m_received.clear(); }

    // Runs the event loop until at least `count` bytes arrived; returns whether they did.
    bool waitForBytes(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    QTcpServer m_server;
    QByteArray m_received;
    int m_connections = 0;
};

// A loopback port nothing listens on: taken, then given back.
quint16 closedLoopbackPort();

}  // namespace brelvo::test
