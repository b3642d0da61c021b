#pragma once

// Turns one recorded clip into text in a single request: an Amazon Transcribe batch job through
// the voice-samples bucket, or the partner API's speech endpoint, chosen by "sttProvider" at
// every call.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/ai/model/audio_clip.h"
#include "utils/aws_credentials.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class HttpClient;
class PartnerApiClient;
class S3Client;
class TranscribeClient;

// A provider's failure, in words for shop staff: the dictation shows `userMessage()`.
class TranscriptionException : public AppException {
public:
    using AppException::AppException;
    // "TranscriptionException(" + message + ")"
    QString toString() const;
};

class TranscriptionProvider {
public:
    static inline const QString defaultLanguage = QStringLiteral("en-AU");
    virtual ~TranscriptionProvider() = default;
    // `languageCode`: a BCP-47 style tag.
    virtual QCoro::Task<TranscriptionResult> transcribe(AudioClip clip, QString languageCode = defaultLanguage) = 0;
};

class TranscribeAwsProvider : public TranscriptionProvider {
public:
    using CredentialsSource = std::function<QCoro::Task<AwsCredentials>()>;
    struct Options {
        QString region;
        QString bucket;
        std::function<std::optional<QString>()> currentSiteId;
        CredentialsSource credentials;
        std::chrono::milliseconds pollInterval = std::chrono::seconds(2);
        std::chrono::milliseconds timeout = std::chrono::seconds(90);
        // Empty: the clients' own choice (AWS, or BRELVO_MOTO_ENDPOINT).
        QUrl endpoint = {};
    };

    TranscribeAwsProvider(Options options, Clock& clock);
    ~TranscribeAwsProvider() override;

    QCoro::Task<TranscriptionResult> transcribe(AudioClip clip, QString languageCode = defaultLanguage) override;
    void close();

    // "dictation/" + site id, or "dictation" without a site.
    static QString prefixForSiteId(const std::optional<QString>& siteId);
    // The first transcript of Transcribe's output, trimmed; empty when there is none. Throws
    // FormatException for text that is no JSON.
    static QString parseTranscript(const QString& json);
    // The object key's extension and Transcribe's media format for a clip's type.
    struct MediaFormat {
        QString extension;
        QString format;
    };
    static MediaFormat formatForMimeType(const QString& mimeType);
    // `languageCode` when Transcribe knows it exactly, else "en-AU".
    static QString toLanguageCode(const QString& languageCode);

private:
    QCoro::Task<TranscriptionResult> transcribeUploaded(QByteArray bytes, QString mimeType, QString languageCode,
                                                        QString jobName, QString mediaKey, QString outputKey,
                                                        MediaFormat format);
    QCoro::Task<QString> awaitTranscript(QString jobName, QString outputKey);
    QCoro::Task<void> cleanup(QString jobName, QString mediaKey, QString outputKey);
    TranscribeClient& transcribeClient();
    S3Client& s3Client();

    Options m_options;
    Clock& m_clock;
    std::unique_ptr<TranscribeClient> m_transcribe;
    std::shared_ptr<HttpClient> m_s3Http;
    std::unique_ptr<S3Client> m_s3;
    TaskScope m_tasks;
};

class WhisperTranscriptionProvider : public TranscriptionProvider {
public:
    WhisperTranscriptionProvider(PartnerApiClient& client, Clock& clock,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(45));

    QCoro::Task<TranscriptionResult> transcribe(AudioClip clip, QString languageCode = defaultLanguage) override;

    // The reply's "text", trimmed; empty when absent or when the reply is no object. Throws
    // FormatException for text that is no JSON.
    static QString parseTranscript(const QString& json);

private:
    PartnerApiClient& m_client;
    Clock& m_clock;
    std::chrono::milliseconds m_timeout;
};

class SwitchingTranscriptionProvider : public TranscriptionProvider {
public:
    SwitchingTranscriptionProvider(std::shared_ptr<TranscriptionProvider> whisper,
                                   std::shared_ptr<TranscriptionProvider> aws, std::function<QString()> providerName);

    QCoro::Task<TranscriptionResult> transcribe(AudioClip clip, QString languageCode = defaultLanguage) override;

private:
    std::shared_ptr<TranscriptionProvider> m_whisper;
    std::shared_ptr<TranscriptionProvider> m_aws;
    std::function<QString()> m_providerName;
};

// The batch provider dictation uses, for as long as the container lives. Building it fails with
// AppConfigMissingException while "voiceSamplesBucket" has not arrived.
extern const Provider<TranscriptionProvider> transcriptionProviderProvider;

}  // namespace brelvo
