/*
 * Listens from construction and sends the stored page on a connection once a request head has
 * arrived, then closes it; the work happens in signal handlers, so the thread's event loop must be
 * running.
 */
#pragma once

// A device's web page on a spare loopback address, answering every request with one page: what
// the network search reads a device's name from.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace brelvo::test {

class LoopbackWebPage : public QObject {
public:
    LoopbackWebPage(const QHostAddress& address, quint16 port, QByteArray html) : m_html(std::move(html))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, hence the loop.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(m_html.size()) + "\r\n\r\n" + m_html);
                    // The close waits until the written bytes have gone out.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // A failed listen, such as on a port already in use, does not throw; it shows only in
        // listening().
        m_listening = m_server.listen(address, port);
    }
    bool listening() const { return m_listening; }

private:
    QTcpServer m_server;
    QByteArray m_html;
    QByteArray m_request;
    bool m_listening = false;
};

}  // namespace brelvo::test
