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

#include <functional>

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
