/*
 * Turns a recorded clip into text by one of two services, chosen at each call. The Amazon road
 * uploads the clip, starts a batch job, polls it, reads the transcript from the bucket and then
 * deletes what it left behind; the other posts the clip to the partner API and reads the answer
 * directly. Failures of a service reach the caller as `TranscriptionException` with a readable
 * text, while logic errors pass unchanged. The Amazon provider can go during a wait, so its steps
 * check a token before they use its members again.
 */
#include "features/ai/services/transcription_provider.h"

#include "base/clock_provider.h"
#include "core/clients/partner_api_client.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/deadline.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "exceptions/format_exception.h"
#include "utils/log_categories.h"
#include "utils/s3_client.h"
#include "utils/transcribe_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QUrlQuery>

namespace brelvo {

namespace {

QJsonValue decodeJson(const QString& json)
{
    QJsonParseError error;
    // QJsonDocument takes only objects and arrays; a bare value is wrapped to be read.
    const QJsonDocument document = QJsonDocument::fromJson("[" + json.toUtf8() + "]", &error);
    // The size check catches what the wrapping lets through: "1,2" becomes the valid array [1,2],
    // and an empty text becomes [], yet neither is one JSON value.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw FormatException(QStringLiteral("FormatException: the transcript is not JSON"));
    return document.array().first();
}

// Called straight after a wait, before the next use of a member, so that work for a provider that
// has gone stops there.
void throwIfGone(const CancellationToken& alive)
{
    if (alive.isCancelled())
        throw RequestCancelledException("RequestCancelledException: the transcription was given up");
}

// Compared exactly, case included. A code missing here is replaced by the fallback in
// `toLanguageCode`, so a new language has to be added before it can be used.
const QSet<QString>& transcribeLanguages()
{
    static const QSet<QString> codes{
        "af-ZA", "ar-AE", "ar-SA", "ca-ES", "cs-CZ", "da-DK", "de-CH", "de-DE", "el-GR", "en-AB", "en-AU",
        "en-GB", "en-IE", "en-IN", "en-NZ", "en-US", "en-WL", "en-ZA", "es-ES", "es-US", "eu-ES", "fa-IR",
        "fi-FI", "fr-CA", "fr-FR", "gl-ES", "he-IL", "hi-IN", "hr-HR", "id-ID", "it-IT", "ja-JP", "ko-KR",
        "lv-LV", "ms-MY", "nl-NL", "no-NO", "pl-PL", "pt-BR", "pt-PT", "ro-RO", "ru-RU", "sk-SK", "so-SO",
        "sr-RS", "sv-SE", "ta-IN", "te-IN", "th-TH", "tl-PH", "tr-TR", "uk-UA", "vi-VN", "zh-CN", "zh-HK",
        "zh-TW", "zu-ZA"};
    return codes;
}

}  // namespace

QString TranscriptionException::toString() const
{
    return QStringLiteral("TranscriptionException(") + userMessage() + QLatin1Char(')');
}

// ---- Amazon Transcribe batch jobs

TranscribeAwsProvider::TranscribeAwsProvider(Options options, Clock& clock)
    : m_options(std::move(options)), m_clock(clock), m_tasks([](std::exception_ptr) {})
{
}

TranscribeAwsProvider::~TranscribeAwsProvider() = default;

// Site "s1" gives "dictation/s1"; no site or an empty one gives plain "dictation", which keeps an
// empty folder name out of the keys.
QString TranscribeAwsProvider::prefixForSiteId(const std::optional<QString>& siteId)
{
    return siteId && !siteId->isEmpty() ? QStringLiteral("dictation/") + *siteId : QStringLiteral("dictation");
}

// Gives the file extension for the key and the format name for the job; the two differ only for
// the MPEG-4 types. Case doesn't matter, and a type not named here counts as wav.
TranscribeAwsProvider::MediaFormat TranscribeAwsProvider::formatForMimeType(const QString& mimeType)
{
    const QString type = mimeType.toLower();
    if (type == QLatin1String("audio/mp4") || type == QLatin1String("audio/m4a") || type == QLatin1String("audio/x-m4a"))
        return {QStringLiteral("m4a"), QStringLiteral("mp4")};
    if (type == QLatin1String("audio/mpeg"))
        return {QStringLiteral("mp3"), QStringLiteral("mp3")};
    for (const char* plain : {"flac", "ogg", "webm"})
        if (type == QLatin1String("audio/") + QLatin1String(plain))
            return {QString::fromLatin1(plain), QString::fromLatin1(plain)};
    return {QStringLiteral("wav"), QStringLiteral("wav")};
}

// "en-NZ" is in the list and stays; a bare "en" is not and becomes "en-AU".
QString TranscribeAwsProvider::toLanguageCode(const QString& languageCode)
{
    return transcribeLanguages().contains(languageCode) ? languageCode : QStringLiteral("en-AU");
}

// {"results":{"transcripts":[{"transcript":" Two teas. "}]}} gives "Two teas.". Text that isn't
// JSON throws, but JSON of another shape gives an empty transcript.
QString TranscribeAwsProvider::parseTranscript(const QString& json)
{
    const QJsonValue top = decodeJson(json);
    // Qt's conversions return an empty object or array for a value of the wrong type, so the chain
    // can run to its end before the shape is checked.
    const QJsonValue results = top.toObject().value(QStringLiteral("results"));
    const QJsonArray transcripts = results.toObject().value(QStringLiteral("transcripts")).toArray();
    if (!top.isObject() || !results.isObject() || transcripts.isEmpty() || !transcripts.first().isObject())
        return {};
    return transcripts.first().toObject().value(QStringLiteral("transcript")).toString().trimmed();
}

// Built at first use and then kept, so a provider that never transcribes opens no client.
TranscribeClient& TranscribeAwsProvider::transcribeClient()
{
    if (!m_transcribe)
        m_transcribe = std::make_unique<TranscribeClient>(m_options.region, m_options.credentials, m_options.endpoint,
                                                          nullptr, m_clock);
    return *m_transcribe;
}

S3Client& TranscribeAwsProvider::s3Client()
{
    if (!m_s3) {
        // The HTTP client is held here as well as by the S3 client, so that `close` can dispose of
        // it.
        m_s3Http = std::make_shared<HttpClient>();
        m_s3 = std::make_unique<S3Client>(m_options.region, m_options.credentials, m_options.endpoint, m_s3Http, m_clock);
    }
    return *m_s3;
}

void TranscribeAwsProvider::close()
{
    // Clients are made on demand, so either may still be absent.
    if (m_transcribe)
        m_transcribe->close();
    if (m_s3Http)
        m_s3Http->dispose();
}

QCoro::Task<TranscriptionResult> TranscribeAwsProvider::transcribe(AudioClip clip, QString languageCode)
{
    // Checked before the clip is read, so missing settings fail with a clear message and leave
    // nothing in the bucket.
    if (m_options.bucket.isEmpty() || m_options.region.isEmpty())
        throw TranscriptionException(QStringLiteral(
            "S3_VOICE_SAMPLES / region not set — Transcribe uploads the clip to the voice-samples bucket and reads "
            "its output back from it."));
    // One name ties the job, the clip and the transcript together. The clock's microseconds tell
    // one dictation from the next: 1700000000000000 gives "dictation-1700000000000000".
    const QString jobName = QStringLiteral("dictation-") + QString::number(m_clock.nowMicros());
    const MediaFormat format = formatForMimeType(clip.mimeType);
    // Read once, before the first wait, so both keys lie under the same site even if staff switch
    // site while the job runs.
    const std::optional<QString> siteId = m_options.currentSiteId ? m_options.currentSiteId() : std::nullopt;
    const QString prefix = prefixForSiteId(siteId);
    const QString mediaKey = prefix + QLatin1Char('/') + jobName + QLatin1Char('.') + format.extension;
    const QString outputKey = prefix + QLatin1Char('/') + jobName + QStringLiteral(".json");

    // Taken while the provider surely exists; after a wait this copy is the only thing that may be
    // asked first.
    const CancellationToken alive = m_tasks.token();
    QByteArray bytes = co_await clip.readBytes();
    throwIfGone(alive);
    // The failure is held back instead of thrown at once, so that the clean-up below also runs
    // after a failed job.
    std::exception_ptr failure;
    std::optional<TranscriptionResult> result;
    try {
        QCoro::Task<TranscriptionResult> running =
            transcribeUploaded(std::move(bytes), clip.mimeType, languageCode, jobName, mediaKey, outputKey, format);
        result = co_await std::move(running);
    } catch (const TranscriptionException&) {
        // The order of the handlers decides the text: a `TranscriptionException` already has its
        // wording and logic errors stay as they are, so only the remaining failures get the lead
        // put before them.
        failure = std::current_exception();
    } catch (const std::logic_error&) {
        failure = std::current_exception();
    } catch (const std::exception&) {
        failure = std::make_exception_ptr(TranscriptionException(
            failureAfterLead(QStringLiteral("transcription failed: "), std::current_exception())));
    }
    // Started and not awaited, so the caller gets the words without waiting for three deletions.
    // With the token cancelled `m_tasks` may be gone too, so nothing is started.
    if (!alive.isCancelled())
        m_tasks.start(cleanup(jobName, mediaKey, outputKey));
    // Must come before the dereference below: `result` is empty exactly when a failure was held.
    if (failure)
        std::rethrow_exception(failure);
    co_return *result;
}

// Upload, start, wait, parse: the job reads the clip from the bucket, so the upload has to be
// complete before the job starts. The arguments are taken by value, as the frame needs them across
// the waits.
QCoro::Task<TranscriptionResult> TranscribeAwsProvider::transcribeUploaded(QByteArray bytes, QString mimeType,
                                                                           QString languageCode, QString jobName,
                                                                           QString mediaKey, QString outputKey,
                                                                           MediaFormat format)
{
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<void> putting = s3Client().putObject(m_options.bucket, mediaKey, bytes, mimeType.toUtf8());
    co_await std::move(putting);
    throwIfGone(alive);
    TranscriptionJobRequest job{jobName,
                                toLanguageCode(languageCode),
                                QStringLiteral("s3://") + m_options.bucket + QLatin1Char('/') + mediaKey,
                                format.format,
                                m_options.bucket,
                                outputKey};
    QCoro::Task<void> starting = transcribeClient().startTranscriptionJob(std::move(job));
    co_await std::move(starting);
    throwIfGone(alive);
    const QString output = co_await awaitTranscript(jobName, outputKey);
    throwIfGone(alive);
    co_return TranscriptionResult{parseTranscript(output)};
}

// Asks at once, then after each pause, until the job completes, fails or runs out of time. The
// job's status carries no text; the transcript is read from the bucket.
QCoro::Task<QString> TranscribeAwsProvider::awaitTranscript(QString jobName, QString outputKey)
{
    const CancellationToken alive = m_tasks.token();
    const qint64 startedAt = m_clock.nowMicros();
    // Measured in the clock's own unit. The limit is looked at only after a status has come back,
    // so a job found complete at the last question still counts, and the real wait can run past
    // the limit by a pause and a request.
    const auto timeoutMicros = std::chrono::duration_cast<std::chrono::microseconds>(m_options.timeout).count();
    while (true) {
        QCoro::Task<TranscriptionJobStatus> asking = transcribeClient().getTranscriptionJob(jobName);
        const TranscriptionJobStatus job = co_await std::move(asking);
        throwIfGone(alive);
        if (job.status == QLatin1String("COMPLETED")) {
            QCoro::Task<QByteArray> reading = s3Client().getObject(m_options.bucket, outputKey);
            const QByteArray body = co_await std::move(reading);
            co_return QString::fromUtf8(body);
        }
        if (job.status == QLatin1String("FAILED"))
            throw TranscriptionException(QStringLiteral("Transcribe job failed: ")
                                         + job.failureReason.value_or(QStringLiteral("unknown reason")));
        // Any other status counts as still running.
        if (m_clock.nowMicros() - startedAt >= timeoutMicros)
            throw TranscriptionException(
                QStringLiteral("Transcribe job timed out after %1s")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(m_options.timeout).count()));
        // The sleep gets the token as well, and the check after it keeps the loop from asking on
        // behalf of a provider that is gone.
        co_await m_clock.sleep(std::chrono::duration_cast<Clock::Duration>(m_options.pollInterval), alive);
        throwIfGone(alive);
    }
}

QCoro::Task<void> TranscribeAwsProvider::cleanup(QString jobName, QString mediaKey, QString outputKey)
{
    // The first failure ends the clean-up: nobody is told, and the rest are not tried. The
    // provider going aborts it.
    const CancellationToken alive = m_tasks.token();
    try {
        // The clip goes first, then the transcript, then the job. If deleting the transcript
        // fails, the transcript and the job remain but the voice recording is already gone.
        QCoro::Task<void> media = s3Client().deleteObject(m_options.bucket, mediaKey, alive);
        co_await std::move(media);
        if (alive.isCancelled())
            co_return;
        QCoro::Task<void> output = s3Client().deleteObject(m_options.bucket, outputKey, alive);
        co_await std::move(output);
        if (alive.isCancelled())
            co_return;
        QCoro::Task<void> job = transcribeClient().deleteTranscriptionJob(jobName, alive);
        co_await std::move(job);
    } catch (const std::exception&) {
        qCDebug(lcAi) << "dictation clean-up stopped early";
    }
}

// ---- The partner API's speech endpoint

WhisperTranscriptionProvider::WhisperTranscriptionProvider(PartnerApiClient& client, Clock& clock,
                                                           std::chrono::milliseconds timeout)
    : m_client(client), m_clock(clock), m_timeout(timeout)
{
}

// {"text":" hello "} gives "hello"; JSON that is no object, or has no such text, gives an empty
// string, and text that isn't JSON throws.
QString WhisperTranscriptionProvider::parseTranscript(const QString& json)
{
    const QJsonValue top = decodeJson(json);
    return top.isObject() ? top.toObject().value(QStringLiteral("text")).toString().trimmed() : QString();
}

QCoro::Task<TranscriptionResult> WhisperTranscriptionProvider::transcribe(AudioClip clip, QString languageCode)
{
    QByteArray bytes = co_await clip.readBytes();
    QUrlQuery query;
    // Only the part before the first hyphen is sent: "en-NZ" becomes "en".
    query.addQueryItem(QStringLiteral("language"), languageCode.section(QLatin1Char('-'), 0, 0));
    HttpResponse response;
    try {
        // The same limit goes to the request and to the deadline around it; when the deadline
        // passes, the handler below words it for staff.
        QCoro::Task<HttpResponse> posting =
            withDeadline(m_client.post(QStringLiteral("/stt"), std::move(bytes), m_timeout, clip.mimeType.toUtf8(), query),
                         m_clock, m_timeout);
        response = co_await std::move(posting);
    } catch (const TimeoutException&) {
        // The cast drops fractions of a second: 30000 ms reads "30s" and 1500 ms reads "1s".
        throw TranscriptionException(
            QStringLiteral("no answer after %1s. Check the internet connection.")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count()));
    } catch (const PartnerApiUnconfigured&) {
        throw TranscriptionException(QStringLiteral("PARTNER_API_URL not set — dictation is not set up on this build."));
    } catch (const std::logic_error&) {
        // The special types stand above this handler and the general one below, since the first
        // handler that fits takes the exception.
        throw;
    } catch (const std::exception&) {
        throw TranscriptionException(
            failureAfterLead(QStringLiteral("transcription request failed: "), std::current_exception()));
    }
    // Only 200 counts as success. Another status, even 204, is reported with its number and the
    // body's text.
    if (response.status != 200)
        throw TranscriptionException(QStringLiteral("transcription returned %1: %2")
                                         .arg(response.status)
                                         .arg(QString::fromUtf8(response.body)));
    co_return TranscriptionResult{parseTranscript(QString::fromUtf8(response.body))};
}

// ---- Chosen by the setting at every call

SwitchingTranscriptionProvider::SwitchingTranscriptionProvider(std::shared_ptr<TranscriptionProvider> whisper,
                                                               std::shared_ptr<TranscriptionProvider> aws,
                                                               std::function<QString()> providerName)
    : m_whisper(std::move(whisper)), m_aws(std::move(aws)), m_providerName(std::move(providerName))
{
}

// Not a coroutine: the setting is read at the call and the chosen provider's own task is returned,
// so a later change doesn't affect a transcription under way.
QCoro::Task<TranscriptionResult> SwitchingTranscriptionProvider::transcribe(AudioClip clip, QString languageCode)
{
    // Only the exact name "whisper" picks the partner API; an empty or unknown name goes to
    // Amazon.
    TranscriptionProvider& chosen = m_providerName() == QLatin1String("whisper") ? *m_whisper : *m_aws;
    return chosen.transcribe(std::move(clip), std::move(languageCode));
}

const Provider<TranscriptionProvider> transcriptionProviderProvider{[](Ref& ref) {
    AwsCredentialProvider* credentials = boundCredentialProvider(ref);
    Clock& clock = ref.read(clockProvider);
    const AppConfig config(credentials);
    // Region and bucket are fixed when the provider is built, while the site is looked up at each
    // transcription through the container.
    TranscribeAwsProvider::Options options{
        .region = config.region(),
        .bucket = config.voiceSamplesBucket(),
        .currentSiteId = [container = &ref.container()] { return container->read(currentSiteIdProvider); },
        .credentials = awsClientCredentialsSource(credentials),
    };
    auto aws = std::make_shared<TranscribeAwsProvider>(std::move(options), clock);
    // The captured pointer shares ownership, so the object still exists when the container
    // disposes of this provider and `close` runs.
    ref.onDispose([aws] { aws->close(); });
    auto whisper = std::make_shared<WhisperTranscriptionProvider>(ref.watch(partnerApiClientProvider), clock);
    // Reads the setting afresh at each call, which lets staff change service without the provider
    // being rebuilt.
    return std::make_shared<SwitchingTranscriptionProvider>(std::move(whisper), std::move(aws),
                                                            [credentials] { return AppConfig(credentials).sttProvider(); });
}};

}  // namespace brelvo
