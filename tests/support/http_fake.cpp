/*
 * Serves HTTP or HTTPS on a free localhost port for the fakes built on it. Each request is
 * recorded, then looked up by method and exact path; a match is handed the responder, and anything
 * else gets a 404. Plain handlers are wrapped as ones that take the responder, so a single table
 * serves both kinds. ScriptedAnswers is a separate queue that reports whether it took the request.
 */
#include "http_fake.h"

#include <QJsonDocument>

namespace brelvo::test {

namespace {

QString handlerKey(QHttpServerRequest::Method method, const QString& path)
{
    // The method is part of the key, so a GET to a path that has only a POST handler gets a 404.
    return QString::number(static_cast<int>(method)) + QLatin1Char(' ') + path;
}

}  // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    // Header names are compared without regard to case, as HTTP requires. The first match wins,
    // and an absent header gives an empty array.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

void ScriptedAnswers::answerNext(int status, QByteArray body, QByteArray contentType)
{
    m_scripted.push_back({false, status, std::move(body), std::move(contentType)});
}

void ScriptedAnswers::stallNext()
{
    m_scripted.push_back({true, 0, {}, {}});
}

bool ScriptedAnswers::answer(QHttpServerResponder& responder)
{
    // With nothing queued the responder is left untouched, so the caller can still answer with it;
    // after a true result it has been moved from.
    if (m_scripted.empty())
        return false;
    const Scripted next = m_scripted.front();
    m_scripted.pop_front();
    if (next.stall)
        m_stalled.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
    else
        QHttpServerResponse(next.contentType, next.body, static_cast<QHttpServerResponse::StatusCode>(next.status))
            .write(std::move(responder));
    return true;
}

HttpFake::HttpFake()
{
    start();
}

HttpFake::HttpFake(const QSslCertificate& certificate, const QSslKey& key) : m_tls(true)
{
    // The certificate is set before start() opens the port, so the first connection already meets
    // TLS.
    m_server.sslSetup(certificate, key);
    start();
}

void HttpFake::start()
{
    // One dispatcher for every path, so a fake answers whatever it was told to, in any order.
    m_server.route(QStringLiteral("/<arg>"), [this](const QUrl&, const QHttpServerRequest& request,
                                                    QHttpServerResponder&& responder) {
        // The path is kept apart from the query, so "/a?x=1" finds the handler for "/a".
        RecordedRequest recorded{request.method(), request.url().path(), request.query(), request.headers(),
                                 request.body()};
        m_requests.push_back(recorded);
        const auto handler = m_handlers.constFind(handlerKey(request.method(), recorded.path));
        if (handler == m_handlers.constEnd()) {
            QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound).write(std::move(responder));
            return;
        }
        const LaterHandler answer = *handler;   // the handler may replace itself
        answer(request, std::move(responder));
    });
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

HttpFake::~HttpFake() = default;

QUrl HttpFake::baseUrl() const
{
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port));
}

QList<RecordedRequest> HttpFake::requestsTo(const QString& path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests)
        if (request.path == path)
            matching.push_back(request);
    return matching;
}

QHttpServerResponse HttpFake::jsonResponse(const QJsonObject& body, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(body, status);
}

void HttpFake::handle(QHttpServerRequest::Method method, const QString& path, Handler handler)
{
    handleLater(method, path, [handler = std::move(handler)](const QHttpServerRequest& request,
                                                             QHttpServerResponder&& responder) {
        handler(request).write(std::move(responder));
    });
}

void HttpFake::handleLater(QHttpServerRequest::Method method, const QString& path, LaterHandler handler)
{
    // A second handler for the same method and path replaces the first.
    m_handlers.insert(handlerKey(method, path), std::move(handler));
}

}  // namespace brelvo::test
