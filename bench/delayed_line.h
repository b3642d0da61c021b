#pragma once

// A line with a fixed round trip in front of a peer, as a shop reaches its table over the
// network: each byte waits half the round trip on its way there and half on its way back. It
// runs on a thread of its own, so its work is not counted against the interface thread it
// serves. Connections are set up at once; clients that keep theirs open pay the delay per
// request only.

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <memory>
#include <utility>

namespace brelvo::bench {

class DelayedLine {
public:
    DelayedLine(QUrl target, std::chrono::milliseconds roundTrip) : m_target(std::move(target)), m_oneWay(roundTrip / 2)
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_server = new QTcpServer(&m_home);
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                    while (QTcpSocket* client = m_server->nextPendingConnection())
                        join(client);
                });
                m_server->listen(QHostAddress::LocalHost);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~DelayedLine()
    {
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                const QObjectList children = m_home.children();
                qDeleteAll(children);
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    DelayedLine(const DelayedLine&) = delete;
    DelayedLine& operator=(const DelayedLine&) = delete;

    QUrl url() const
    {
        QUrl url = m_target;
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(m_port);
        return url;
    }

private:
    // One way of one connection: what was read, each part with the time it may be written.
    struct Leg {
        QTcpSocket* from = nullptr;
        QTcpSocket* to = nullptr;
        std::deque<std::pair<QDeadlineTimer, QByteArray>> waiting;
        QTimer* timer = nullptr;
        bool closing = false;  // `from` went: close `to` once the rest is written
    };

    void join(QTcpSocket* client)
    {
        auto* upstream = new QTcpSocket(client);
        client->setParent(&m_home);
        const auto there = std::make_shared<Leg>(Leg{.from = client, .to = upstream});
        const auto back = std::make_shared<Leg>(Leg{.from = upstream, .to = client});
        for (const auto& leg : {there, back}) {
            leg->timer = new QTimer(client);
            leg->timer->setSingleShot(true);
            leg->timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(leg->timer, &QTimer::timeout, client, [this, leg] { release(*leg); });
            QObject::connect(leg->from, &QTcpSocket::readyRead, client, [this, leg] { take(*leg); });
            QObject::connect(leg->from, &QTcpSocket::disconnected, client, [this, leg] {
                leg->closing = true;
                release(*leg);
            });
        }
        // Whatever the client sent before the peer answered the connection waits in its socket.
        QObject::connect(upstream, &QTcpSocket::connected, client, [this, there] { take(*there); });
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        upstream->connectToHost(QHostAddress::LocalHost, quint16(m_target.port()));
    }

    void take(Leg& leg)
    {
        if (leg.to->state() != QAbstractSocket::ConnectedState)
            return;
        const QByteArray bytes = leg.from->readAll();
        if (bytes.isEmpty())
            return;
        leg.waiting.emplace_back(QDeadlineTimer(m_oneWay, Qt::PreciseTimer), bytes);
        if (!leg.timer->isActive())
            leg.timer->start(untilDue(leg));
    }

    static std::chrono::milliseconds untilDue(const Leg& leg)
    {
        return std::chrono::ceil<std::chrono::milliseconds>(leg.waiting.front().first.remainingTimeAsDuration());
    }

    void release(Leg& leg)
    {
        while (!leg.waiting.empty() && leg.waiting.front().first.hasExpired()) {
            leg.to->write(leg.waiting.front().second);
            leg.waiting.pop_front();
        }
        if (!leg.waiting.empty())
            leg.timer->start(untilDue(leg));
        else if (leg.closing)
            leg.to->disconnectFromHost();
    }

    QUrl m_target;
    std::chrono::milliseconds m_oneWay;
    QThread m_thread;
    QObject m_home;
    QTcpServer* m_server = nullptr;  // lives on the line's thread
    quint16 m_port = 0;
};

}  // namespace brelvo::bench
