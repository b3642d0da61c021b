#pragma once

// Amazon Transcribe's streaming interface as the application meets it: a WebSocket server on
// 127.0.0.1 in secure mode, with the test certificate only the test trusts. It records the
// address each session opened and the binary messages it received, and sends what the test
// scripts.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

class QWebSocket;
class QWebSocketServer;

namespace brelvo::test {

class FakeTranscribeStreaming : public QObject {
    Q_OBJECT
public:
    FakeTranscribeStreaming();
    ~FakeTranscribeStreaming() override;

    // "127.0.0.1:<port>": the host the client signs and connects to.
    QString host() const;

    // The request address of each session, in order.
    const QList<QUrl>& sessions() const { return m_sessions; }
    // The binary messages of the current session.
    const QList<QByteArray>& received() const { return m_received; }
    bool isConnected() const { return m_client != nullptr; }

    void send(const QByteArray& frame);
    // Ends the session as the service does when the audio has ended.
    void closeSession();

private:
    std::unique_ptr<QWebSocketServer> m_server;
    QWebSocket* m_client = nullptr;
    QList<QUrl> m_sessions;
    QList<QByteArray> m_received;
};

}  // namespace brelvo::test
