#pragma once

// A TCP listener on 127.0.0.1 that records every byte it receives, as a printer would see them.
// A slow one takes its bytes a little at a time from a small receive buffer, as a busy printer
// does, and may stop taking them altogether.

#include <QByteArray>
#include <QTcpServer>

#include <chrono>
#include <optional>

namespace brelvo::test {

struct SlowReading {
    qsizetype bytesPerTick = 4096;
    std::chrono::milliseconds tick{250};
    // Takes nothing more once this many bytes arrived.
    std::optional<qsizetype> stopAfter{};
};

class RecordingTcpListener : public QObject {
    Q_OBJECT
public:
    // `port` 0 takes any free one.
    explicit RecordingTcpListener(quint16 port = 0);
    explicit RecordingTcpListener(SlowReading reading);

    quint16 port() const { return m_server.serverPort(); }
    QByteArray received() const { return m_received; }
    int connectionCount() const { return m_connections; }
    // Connections the sender has closed.
    int closedCount() const { return m_closed; }
    void clear() { m_received.clear(); }

    // Runs the event loop until at least `count` bytes arrived; returns whether they did.
    bool waitForBytes(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    void takeSlowly(QTcpSocket* socket);

    QTcpServer m_server;
    QByteArray m_received;
    int m_connections = 0;
    int m_closed = 0;
    std::optional<SlowReading> m_slow;
};

// A loopback port nothing listens on: taken, then given back.
quint16 closedLoopbackPort();

}  // namespace brelvo::test
