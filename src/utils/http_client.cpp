#include "http_client.h"

#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

#include <coroutine>

namespace brelvo {

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpClient::HttpClient(QByteArray userAgent) : m_userAgent(std::move(userAgent))
{
    laneForNextRequest();
}

namespace {

// Qt opens at most six connections to a host for one manager and holds further requests back;
// and each manager reads its answers on a thread of its own, a byte a call for the head (Qt
// 6.4). So requests at once are spread over up to four managers, a new one once every manager
// has two out.
constexpr int kRequestsBeforeAnotherManager = 2;
constexpr std::size_t kManagers = 4;

}  // namespace

HttpClient::Lane& HttpClient::laneForNextRequest()
{
    Lane* least = nullptr;
    for (const auto& lane : m_lanes)
        if (!least || *lane->inFlight < *least->inFlight)
            least = lane.get();
    if (!least || (*least->inFlight >= kRequestsBeforeAnotherManager && m_lanes.size() < kManagers)) {
        m_lanes.push_back(std::make_unique<Lane>());
        m_lanes.back()->network.setAutoDeleteReplies(false);
        return *m_lanes.back();
    }
    return *least;
}

namespace {

// The one resume of a request's wait; whoever comes second finds nothing to resume. Shared with
// the callbacks, so one that comes after the request ended touches nothing of its frame.
struct ReplyWait {
    std::coroutine_handle<> waiting;
    bool cancelled = false;
    void wake()
    {
        if (const auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

// Ends when the reply has finished, delivered from the event loop as Qt's own handlers expect to
// return first, or when `wait` is woken (the caller gave up).
struct ReplyEnd {
    QPointer<QNetworkReply> reply;
    std::shared_ptr<ReplyWait> wait;

    bool await_ready() const noexcept { return !reply || reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        wait->waiting = waiting;
        QObject::connect(reply, &QNetworkReply::finished, reply, [wait = wait] { wait->wake(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

}  // namespace

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                           std::chrono::milliseconds timeout, CancellationToken cancel, Clock& clock)
{
    if (cancel.isCancelled())
        throw RequestCancelledException("Request cancelled before it was sent");
    if (!request.hasRawHeader("User-Agent"))
        request.setRawHeader("User-Agent", m_userAgent);
    // Named in failures only: a request that is answered never spells its address.
    const auto url = [&request] { return request.url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo); };
    // The manager owns its replies; a guarded pointer survives the manager going first.
    Lane& lane = laneForNextRequest();
    const QPointer<QNetworkReply> reply = lane.network.sendCustomRequest(request, verb, body);
    ++*lane.inFlight;
    const auto cleanup = qScopeGuard([reply, inFlight = std::weak_ptr<int>(lane.inFlight)] {
        if (reply)
            reply->deleteLater();
        if (const auto count = inFlight.lock())
            --*count;
    });

    // A deadline of our own: the transfer time-out of the network layer only counts silence.
    bool timedOut = false;
    TimerHandle deadline = clock.singleShot(timeout, [&timedOut, reply] {
        timedOut = true;
        if (reply)
            reply->abort();
    });
    // A cancelled caller is resumed at once, inside the cancel: its owner is going (or has moved
    // on) and must still be whole while the aborted work unwinds.
    const auto wait = std::make_shared<ReplyWait>();
    const CancellationRegistration onCancel = cancel.onCancel([reply, wait] {
        wait->cancelled = true;
        if (reply)
            reply->abort();
        wait->wake();
    });
    co_await ReplyEnd{reply, wait};
    deadline.cancel();
    if (wait->cancelled)
        throw RequestCancelledException(QStringLiteral("Request cancelled: %1").arg(url()).toStdString());
    if (!reply)
        throw HttpTransportException(QStringLiteral("ClientException: connection closed (%1)").arg(url()).toStdString(),
                                     QNetworkReply::RemoteHostClosedError);

    if (timedOut)
        throw TimeoutException(
            QStringLiteral("TimeoutException after %1 ms: %2").arg(timeout.count()).arg(url()).toStdString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw HttpTransportException(
            QStringLiteral("ClientException: %1 (%2)").arg(reply->errorString(), url()).toStdString(), reply->error());

    HttpResponse response;
    response.status = status.toInt();
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.push_back(pair);
    co_return response;
}

bool isOutageCode(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        return false;
    }
}

void HttpClient::dispose()
{
    for (const auto& lane : m_lanes) {
        for (QNetworkReply* reply : lane->network.findChildren<QNetworkReply*>())
            reply->abort();
        lane->network.clearConnectionCache();
    }
}

}  // namespace brelvo
