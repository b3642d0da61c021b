#pragma once

// Live words while the user speaks: the recorder's PCM chunks go to Amazon Transcribe's
// streaming interface over a WebSocket opened on a presigned address, one audio event a chunk,
// and the transcript events come back as one running text.

#include "base/async/broadcast.h"
#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "features/ai/services/event_stream.h"
#include "utils/aws_credentials.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

class QWebSocket;

namespace brelvo {

// The streaming socket could not be opened; the text never holds the presigned address's query.
class LiveWordsConnectException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TranscribeStreamingClient;

// One streaming session: idle until listened to, then connected, then ended. Going (or
// `cancel`) stops listening to the PCM and closes the socket.
class LiveTranscription {
public:
    struct Listener {
        std::function<void(const QString&)> onText;   // the whole transcript heard so far
        std::function<void(std::exception_ptr)> onError = {};
        std::function<void()> onDone = {};
    };

    LiveTranscription(TranscribeStreamingClient& client, std::shared_ptr<Broadcast<QByteArray>> pcm);
    ~LiveTranscription();
    LiveTranscription(const LiveTranscription&) = delete;
    LiveTranscription& operator=(const LiveTranscription&) = delete;

    // Signs an address, connects, then sends the PCM that arrives from then on.
    void listen(Listener listener);
    void cancel();

private:
    QCoro::Task<void> open(CancellationToken alive);
    void connected();
    void frameArrived(const QByteArray& frame);
    void socketFailed(const QString& why, bool whileConnecting);
    void emitError(std::exception_ptr error);
    void finish();
    void closeConnections();

    TranscribeStreamingClient& m_client;
    std::shared_ptr<Broadcast<QByteArray>> m_pcm;
    Listener m_listener;
    HeardSoFar m_heard;
    QUrl m_url;
    std::unique_ptr<QWebSocket, void (*)(QWebSocket*)> m_socket;
    Broadcast<QByteArray>::Subscription m_pcmSubscription;
    bool m_listening = false;
    bool m_connected = false;
    bool m_ended = false;
    TaskScope m_tasks;
};

class TranscribeStreamingClient {
public:
    using CredentialsSource = std::function<QCoro::Task<AwsCredentials>()>;
    // Opens `socket` on `url`; tests set their own TLS configuration first.
    using Connect = std::function<void(QWebSocket& socket, const QUrl& url)>;
    // Where a failure inside the socket's message handler goes (the app's error logger).
    using UncaughtError = std::function<void(std::exception_ptr)>;

    static inline const QString languageCode = QStringLiteral("en-NZ");
    static constexpr int expiresSeconds = 300;

    // `host` empty: the region's streaming endpoint on port 8443.
    TranscribeStreamingClient(CredentialsSource credentials, QString region, Clock& clock, QString host = {},
                              Connect connect = {}, UncaughtError uncaught = {});

    // A session over `pcm` (chunks of 16 kHz mono 16-bit PCM); nothing happens until it is listened to.
    std::unique_ptr<LiveTranscription> transcribe(std::shared_ptr<Broadcast<QByteArray>> pcm);
    // Opens with `tls` in place of the system's trust (the tests' own certificate).
    static Connect connectTrusting(QSslConfiguration tls);
    // The signed address for one session, valid for 300 seconds.
    QCoro::Task<QUrl> presignedUrl();

    const QString& host() const { return m_host; }

    // `text` without the address's query (its session token and signature).
    static QString withoutPresignedSecrets(QString text, const QUrl& url);

private:
    friend class LiveTranscription;

    CredentialsSource m_credentials;
    QString m_region;
    Clock& m_clock;
    QString m_host;
    Connect m_connect;
    UncaughtError m_uncaught;
};

// The live-words client over the bound session's credentials, for the container's life.
extern const Provider<TranscribeStreamingClient> liveTranscriberProvider;

}  // namespace brelvo
