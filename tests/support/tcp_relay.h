#pragma once

// A TCP relay in front of a peer that a test can cut (connections reset, new ones refused) and
// restore, to take the "network" away without stopping the peer.

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace brelvo::test {

class TcpRelay : public QObject {
    Q_OBJECT
public:
    TcpRelay(QString targetHost, quint16 targetPort);
    ~TcpRelay() override;

    quint16 port() const { return m_server.serverPort(); }
    // The relay's address standing in for `target` (same scheme and path, relay's port).
    QUrl urlFor(const QUrl& target) const;

    void cut();
    void restore();
    bool isCut() const { return m_cut; }

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
    };
    void accept();
    void dropAll();

    QTcpServer m_server;
    QString m_targetHost;
    quint16 m_targetPort;
    bool m_cut = false;
    QList<Pair> m_pairs;
};

}  // namespace brelvo::test
