/*
 * Runs a live transcription over a WebSocket: a session signs an address, connects, forwards each
 * recorded chunk as an event message and turns the frames that come back into the text heard so
 * far. Control passes from `listen` to `open`, then to the socket's signals, and closes through
 * `finish` or `cancel`. `m_ended` is the shared guard that silences the listener once either has
 * run. A session keeps a reference to its client, so the client must outlive it.
 */
#include "features/ai/services/transcribe_streaming_client.h"

#include "base/clock_provider.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"
#include "utils/error_logger.h"
#include "utils/sig_v4_signer.h"

#include <QUrlQuery>
#include <QWebSocket>

namespace brelvo {

namespace {

const QString streamPath = QStringLiteral("/stream-transcription-websocket");

void dropSocket(QWebSocket* socket)
{
    if (!socket)
        return;
    // Unhooked before the abort, so a signal raised by aborting can't call back into a session
    // that is being torn down.
    socket->disconnect();
    socket->abort();
    // A signal of the socket may be what got us here.
    socket->deleteLater();
}

}  // namespace

// ---- One session

LiveTranscription::LiveTranscription(TranscribeStreamingClient& client, std::shared_ptr<Broadcast<QByteArray>> pcm)
    : m_client(client), m_pcm(std::move(pcm)), m_socket(nullptr, &dropSocket), m_tasks([](std::exception_ptr) {})
{
}

LiveTranscription::~LiveTranscription()
{
    closeConnections();
}

void LiveTranscription::listen(Listener listener)
{
    // The flag is never reset, so a session serves one run only: a second `listen` throws even
    // after the first has ended.
    if (m_listening)
        throw std::logic_error("a live transcription has one listener");
    m_listening = true;
    m_listener = std::move(listener);
    m_tasks.start([this](CancellationToken alive) { return open(alive); });
}

void LiveTranscription::cancel()
{
    // Set first, so nothing raised while closing reaches the listener. Unlike `finish`, this
    // doesn't call `onDone`: whoever cancels already knows.
    m_ended = true;
    closeConnections();
}

QCoro::Task<void> LiveTranscription::open(CancellationToken alive)
{
    QUrl url;
    try {
        QCoro::Task<QUrl> signing = m_client.presignedUrl();
        url = co_await std::move(signing);
    } catch (...) {
        // The local token is asked before any member is touched, because the session may have been
        // destroyed while the address was being signed.
        if (alive.isCancelled())
            co_return;
        emitError(std::current_exception());
        finish();
        co_return;
    }
    // The order matters: a cancelled token may mean that the session is gone, and then `m_ended`
    // must not be read.
    if (alive.isCancelled() || m_ended)
        co_return;
    // Kept so that later error texts can be stripped of this address's query.
    m_url = url;
    m_socket.reset(new QWebSocket());
    QWebSocket* socket = m_socket.get();
    // The socket is also the context object of these connections, so they end with it.
    QObject::connect(socket, &QWebSocket::connected, socket, [this] { connected(); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                     [this](const QByteArray& frame) { frameArrived(frame); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                     [this, socket](QAbstractSocket::SocketError) { socketFailed(socket->errorString(), !m_connected); });
    // A close before the handshake counts as a failure to connect; after it, a close is the normal
    // end and brings `onDone` without an error.
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this] {
        if (!m_connected) {
            socketFailed(QStringLiteral("the connection closed before it opened"), true);
            return;
        }
        finish();
    });
    if (m_client.m_connect)
        m_client.m_connect(*socket, url);
    else
        socket->open(url);
}

void LiveTranscription::connected()
{
    m_connected = true;
    // Chunks recorded before now are not sent: the PCM stream keeps nothing for late listeners.
    m_pcmSubscription = m_pcm->listen({
        .onData =
            [this](const QByteArray& chunk) {
                // An empty chunk must not be sent: an event with no audio is the sign that the
                // recording is over, so it would end the transcription early.
                if (!chunk.isEmpty() && m_socket)
                    m_socket->sendBinaryMessage(encodeEventMessage(chunk));
            },
        .onError = [this](std::exception_ptr error) { emitError(error); },
        .onDone =
            [this] {
                // The end of the audio: one event with nothing in it.
                if (m_socket)
                    m_socket->sendBinaryMessage(encodeEventMessage({}));
            },
    });
}

void LiveTranscription::frameArrived(const QByteArray& frame)
{
    try {
        // The listener gets the whole running text, not the new part, and only when `add` returns
        // true for the frame.
        if (m_heard.add(frame) && !m_ended && m_listener.onText)
            m_listener.onText(m_heard.text());
    } catch (const std::logic_error&) {
        throw;
    } catch (...) {
        // The service's exception events and malformed messages are not the listener's: they are
        // reported, and the socket goes on until the service closes it.
        if (m_client.m_uncaught)
            m_client.m_uncaught(std::current_exception());
        else
            qCWarning(lcAi) << "live words: a message of the service failed:"
                            << ErrorLogger::errorText(std::current_exception());
    }
}

// A failure while connecting reports the error and then ends the session with `onDone`; one on an
// open socket reports the error alone.
void LiveTranscription::socketFailed(const QString& why, bool whileConnecting)
{
    // Done before the text goes into an exception, since the socket's own message may quote the
    // signed address.
    const QString text = TranscribeStreamingClient::withoutPresignedSecrets(why, m_url);
    if (whileConnecting) {
        emitError(std::make_exception_ptr(LiveWordsConnectException(
            ("WebSocketChannelException: could not connect to wss://" + m_client.host() + streamPath + ": " + text)
                .toStdString())));
        finish();
        return;
    }
    emitError(std::make_exception_ptr(LiveWordsConnectException(("WebSocketException: " + text).toStdString())));
    // The socket listener stops at its first error.
    if (m_socket)
        m_socket->disconnect();
}

void LiveTranscription::emitError(std::exception_ptr error)
{
    if (!m_ended && m_listener.onError)
        m_listener.onError(error);
}

void LiveTranscription::finish()
{
    if (m_ended)
        return;
    // Marked before closing and before the callback, so a second way into `finish` returns at once
    // and `onDone` comes at most once.
    m_ended = true;
    closeConnections();
    if (m_listener.onDone)
        m_listener.onDone();
}

// Shared by `cancel`, `finish` and the destructor, so it must bear being run again on a session
// that is already closed.
void LiveTranscription::closeConnections()
{
    m_pcmSubscription.cancel();
    m_socket.reset();
    m_tasks.cancel();
}

// ---- The client

TranscribeStreamingClient::TranscribeStreamingClient(CredentialsSource credentials, QString region, Clock& clock,
                                                     QString host, Connect connect, UncaughtError uncaught)
    : m_credentials(std::move(credentials)),
      m_region(std::move(region)),
      m_clock(clock),
      m_host(!host.isEmpty() ? std::move(host)
                             : QStringLiteral("transcribestreaming.%1.amazonaws.com:8443").arg(m_region)),
      m_connect(std::move(connect)),
      m_uncaught(std::move(uncaught))
{
}

std::unique_ptr<LiveTranscription> TranscribeStreamingClient::transcribe(std::shared_ptr<Broadcast<QByteArray>> pcm)
{
    return std::make_unique<LiveTranscription>(*this, std::move(pcm));
}

TranscribeStreamingClient::Connect TranscribeStreamingClient::connectTrusting(QSslConfiguration tls)
{
    // `tls` is copied into the returned function, which is used long after this call has returned.
    return [tls](QWebSocket& socket, const QUrl& url) {
        socket.setSslConfiguration(tls);
        socket.open(url);
    };
}

QCoro::Task<QUrl> TranscribeStreamingClient::presignedUrl()
{
    if (!m_credentials)
        throw std::logic_error("TranscribeStreamingClient has no credentials source");
    // Fetched anew for each address, so a session signs with the credentials current at its start.
    const AwsCredentials credentials = co_await m_credentials();
    SigV4Request request;
    request.method = QByteArrayLiteral("GET");
    request.path = streamPath;
    // These fields are part of what is signed, and they must describe the PCM really sent: at
    // another sample rate the service would misread the audio.
    request.query = {{QStringLiteral("language-code"), languageCode},
                     {QStringLiteral("media-encoding"), QStringLiteral("pcm")},
                     {QStringLiteral("sample-rate"), QStringLiteral("16000")}};
    // The signature covers the host, port included, so this must match what the socket sends. For
    // region "ap-southeast-2" and no given host it is
    // "transcribestreaming.ap-southeast-2.amazonaws.com:8443".
    request.headers = {{QByteArrayLiteral("host"), m_host.toUtf8()}};
    const QByteArray query = SigV4Signer(m_region, QStringLiteral("transcribe"))
                                 .presignedQuery(request, credentials, m_clock.nowUtc(), expiresSeconds);
    // The query is already percent-encoded and signed. Strict parsing doesn't try to mend it, as a
    // changed character would break the signature.
    co_return QUrl(QStringLiteral("wss://") + m_host + streamPath + QLatin1Char('?') + QString::fromLatin1(query),
                   QUrl::StrictMode);
}

QString TranscribeStreamingClient::withoutPresignedSecrets(QString text, const QUrl& url)
{
    if (url.isEmpty())
        return text;
    const QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty()) {
        text.replace(url.toString(QUrl::FullyEncoded), url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery));
        text.replace(url.toString(), url.toString(QUrl::RemoveQuery));
        text.replace(query, QStringLiteral("…"));
        text.replace(url.query(QUrl::PrettyDecoded), QStringLiteral("…"));
    }
    // Whatever quotes the fields one by one.
    static const QStringList secretFields{QStringLiteral("X-Amz-Signature"), QStringLiteral("X-Amz-Security-Token"),
                                          QStringLiteral("X-Amz-Credential")};
    for (const QString& field : secretFields) {
        // Both spellings are looked for: a credential holds slashes, which read "%2F" in the
        // address but "/" in a message that quotes the decoded value.
        const QString encoded = QUrlQuery(url).queryItemValue(field, QUrl::FullyEncoded);
        const QString decoded = QUrlQuery(url).queryItemValue(field, QUrl::FullyDecoded);
        for (const QString& value : {encoded, decoded})
            if (!value.isEmpty())
                text.replace(value, QStringLiteral("…"));
    }
    return text;
}

const Provider<TranscribeStreamingClient> liveTranscriberProvider{[](Ref& ref) {
    AwsCredentialProvider& credentials = ref.watch(awsCredentialProviderProvider);
    ErrorLogger& errors = ref.watch(errorLoggerProvider);
    // The region is read once, here, and the empty host selects that region's endpoint. The
    // credentials source is called later, for each session.
    return std::make_unique<TranscribeStreamingClient>(
        awsClientCredentialsSource(&credentials), AppConfig(&credentials).region(), ref.read(clockProvider), QString(),
        TranscribeStreamingClient::Connect(), [&errors](std::exception_ptr error) { errors.logError(error); });
}};

}  // namespace brelvo
