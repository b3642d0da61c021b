#pragma once

// A TCP relay in front of a peer that a test can cut (connections reset, new ones refused) and
// restore, to take the "network" away without stopping the peer.

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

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

    // Reads what clients send as HTTP requests (head and Content-Length body): each goes to the
    // peer whole and is kept in the order it went. Before a request goes `cutBeforeRequest`, and
    // before an answer comes back `cutBeforeAnswer`, may cut the line there, so the request never
    // arrives or its answer is lost.
    void watchRequests(std::function<bool(const QByteArray& request)> cutBeforeRequest,
                       std::function<bool()> cutBeforeAnswer);
    const QList<QByteArray>& requests() const { return m_requests; }
    // The first request holding `marker` reaches the peer but its answer is lost; `answersLost`
    // counts it once it happened. Open connections are dropped first.
    void loseFirstAnswerTo(QByteArray marker);
    int answersLost() const { return m_answersLost; }

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray unsent;   // the start of a request not yet whole
    };
    void accept();
    void dropAll();
    void sendRequests(Pair& pair);
    void sendAnswer(QTcpSocket* upstream, QTcpSocket* client);

    QTcpServer m_server;
    QString m_targetHost;
    quint16 m_targetPort;
    bool m_cut = false;
    QList<std::shared_ptr<Pair>> m_pairs;
    bool m_watching = false;
    std::function<bool(const QByteArray&)> m_cutBeforeRequest;
    std::function<bool()> m_cutBeforeAnswer;
    QList<QByteArray> m_requests;
    int m_answersLost = 0;
};

}  // namespace brelvo::test
