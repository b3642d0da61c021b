#pragma once

// Base of the HTTP fakes of the system's peers (sign-in service, terminals, partner API, ...):
// a Qt HTTP server on 127.0.0.1 that records every request it answers.

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace brelvo::test {

struct RecordedRequest {
    QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;   // case-insensitive; empty when absent
    QJsonObject json() const;
};

// What a fake answers the next requests, in the order the test scripted it: exactly a status and
// body, or nothing ever (the responder is kept, so the client waits until its own deadline).
class ScriptedAnswers {
public:
    void answerNext(int status, QByteArray body, QByteArray contentType = QByteArrayLiteral("application/json"));
    void stallNext();
    bool isEmpty() const { return m_scripted.empty(); }
    // Answers with the next scripted answer; false, leaving the responder alone, when none is left.
    bool answer(QHttpServerResponder& responder);

private:
    struct Scripted {
        bool stall = false;
        int status = 200;
        QByteArray body;
        QByteArray contentType;
    };
    std::deque<Scripted> m_scripted;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_stalled;
};

class HttpFake {
public:
    using Handler = std::function<QHttpServerResponse(const QHttpServerRequest&)>;
    // Answers when it likes: the responder may be kept and written to later, or never.
    using LaterHandler = std::function<void(const QHttpServerRequest&, QHttpServerResponder&&)>;

    HttpFake();
    // Serves https with this certificate, so only a client that trusts it gets through.
    HttpFake(const QSslCertificate& certificate, const QSslKey& key);
    virtual ~HttpFake();
    HttpFake(const HttpFake&) = delete;
    HttpFake& operator=(const HttpFake&) = delete;

    QUrl baseUrl() const;
    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

    static QHttpServerResponse jsonResponse(const QJsonObject& body,
                                            QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok);

protected:
    // Answers `method` on the exact `path`; a later handler for the same path and method wins.
    void handle(QHttpServerRequest::Method method, const QString& path, Handler handler);
    void handleLater(QHttpServerRequest::Method method, const QString& path, LaterHandler handler);

private:
    void start();

    QHttpServer m_server;
    quint16 m_port = 0;
    bool m_tls = false;
    QHash<QString, LaterHandler> m_handlers;
    QList<RecordedRequest> m_requests;
};

}  // namespace brelvo::test
