#pragma once

// Our own thin client of Amazon Transcribe's batch jobs: start, read and delete one job (the JSON
// 1.1 protocol, signed for "transcribe").

#include "base/clock.h"
#include "utils/aws_credentials.h"
#include "utils/aws_service_exception.h"
#include "utils/http_client.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// Transcribe's own refusal: its error type ("BadRequestException", "ConflictException") and message.
class TranscribeException : public AwsServiceException {
public:
    TranscribeException(QString code, const QString& message, int status)
        : AwsServiceException(QStringLiteral("TranscribeException"), std::move(code), message, status)
    {
    }
};

struct TranscriptionJobRequest {
    QString jobName;
    QString languageCode;
    QString mediaFileUri;
    QString mediaFormat;
    QString outputBucketName;
    QString outputKey;
};

struct TranscriptionJobStatus {
    std::optional<QString> status;   // "QUEUED", "IN_PROGRESS", "COMPLETED", "FAILED"
    std::optional<QString> failureReason;
};

class TranscribeClient {
public:
    using CredentialsSource = std::function<QCoro::Task<AwsCredentials>()>;
    static constexpr std::chrono::seconds defaultTimeout{30};

    // `endpoint` empty: BRELVO_MOTO_ENDPOINT when set (the local peers), else AWS's in the region.
    TranscribeClient(QString region, CredentialsSource credentials, QUrl endpoint = {},
                     std::shared_ptr<HttpClient> http = nullptr, Clock& clock = Clock::system(),
                     std::chrono::milliseconds timeout = defaultTimeout);

    QCoro::Task<void> startTranscriptionJob(TranscriptionJobRequest job);
    QCoro::Task<TranscriptionJobStatus> getTranscriptionJob(QString jobName);
    // A cancelled `cancel` aborts the request (RequestCancelledException).
    QCoro::Task<void> deleteTranscriptionJob(QString jobName, CancellationToken cancel = {});
    // Aborts what is still in flight.
    void close();

    static QUrl awsEndpoint(const QString& region);

private:
    QCoro::Task<QJsonObject> call(QByteArray operation, QJsonObject body, CancellationToken cancel = {});

    QString m_region;
    CredentialsSource m_credentials;
    QUrl m_endpoint;
    std::shared_ptr<HttpClient> m_http;
    Clock& m_clock;
    std::chrono::milliseconds m_timeout;
};

}  // namespace brelvo
