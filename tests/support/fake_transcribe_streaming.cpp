/*
 * Runs a TLS WebSocket server on a free localhost port and keeps one current client at a time. A
 * new connection takes over from the current client, empties the received messages and appends its
 * request address, so the list of sessions grows while the messages belong to the latest one.
 * Sending and closing act on that current client.
 */
#include "fake_transcribe_streaming.h"

#include "test_tls.h"

#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketServer>

#include <stdexcept>

namespace brelvo::test {

FakeTranscribeStreaming::FakeTranscribeStreaming()
    : m_server(std::make_unique<QWebSocketServer>(QStringLiteral("fake transcribe"), QWebSocketServer::SecureMode))
{
    const TestTlsIdentity& identity = TestTlsIdentity::shared();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(identity.certificate);
    tls.setPrivateKey(identity.key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(tls);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the streaming fake could not listen");
    connect(m_server.get(), &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* client = m_server->nextPendingConnection()) {
            // The older socket is only scheduled for deletion here, so its signals can still
            // arrive. The two handlers below therefore compare their own client with the current
            // one, and a late disconnect can't clear the newer session.
            if (m_client)
                m_client->deleteLater();
            m_client = client;
            m_received.clear();
            m_sessions.append(client->requestUrl());
            connect(client, &QWebSocket::binaryMessageReceived, this,
                    [this, client](const QByteArray& message) {
                        if (client == m_client)
                            m_received.append(message);
                    });
            connect(client, &QWebSocket::disconnected, this, [this, client] {
                if (client == m_client)
                    m_client = nullptr;
                client->deleteLater();
            });
        }
    });
}

FakeTranscribeStreaming::~FakeTranscribeStreaming()
{
    if (m_client)
        m_client->abort();
    m_server->close();
}

QString FakeTranscribeStreaming::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort());
}

void FakeTranscribeStreaming::send(const QByteArray& frame)
{
    // Needs a connected client: without one it throws, where closeSession() does nothing.
    if (!m_client)
        throw std::logic_error("no session to send to");
    m_client->sendBinaryMessage(frame);
}

void FakeTranscribeStreaming::closeSession()
{
    if (m_client)
        m_client->close();
}

}  // namespace brelvo::test
