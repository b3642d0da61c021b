/*
 * Sends batch job requests to Amazon Transcribe as signed JSON posts and turns the answers into
 * small structs or exceptions. The three job methods only build a body and name an operation;
 * call() does the rest: it picks the address, fetches credentials, signs, sends and checks the
 * status. It uses members again after its waits, so the client and its clock must outlive a call
 * still running.
 */
#include "utils/transcribe_client.h"

#include "utils/sig_v4_signer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

#include <stdexcept>

namespace brelvo {

// The environment is read once, here; when it gives nothing, the endpoint stays empty and call()
// falls back to the region's address.
TranscribeClient::TranscribeClient(QString region, CredentialsSource credentials, QUrl endpoint,
                                   std::shared_ptr<HttpClient> http, Clock& clock, std::chrono::milliseconds timeout)
    : m_region(std::move(region)),
      m_credentials(std::move(credentials)),
      m_endpoint(!endpoint.isEmpty() ? std::move(endpoint) : QUrl(qEnvironmentVariable("BRELVO_MOTO_ENDPOINT"))),
      m_http(http ? std::move(http) : std::make_shared<HttpClient>()),
      m_clock(clock),
      m_timeout(timeout)
{
}

QUrl TranscribeClient::awsEndpoint(const QString& region)
{
    return QUrl(QStringLiteral("https://transcribe.%1.amazonaws.com/").arg(region));
}

void TranscribeClient::close()
{
    // The HTTP client is disposed even when the caller passed it in, so whoever shares it is
    // affected too.
    m_http->dispose();
}

QCoro::Task<QJsonObject> TranscribeClient::call(QByteArray operation, QJsonObject body, CancellationToken cancel)
{
    QUrl url = m_endpoint.isEmpty() ? awsEndpoint(m_region) : m_endpoint;
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amz-json-1.1"));
    request.setRawHeader("X-Amz-Target", "Transcribe." + operation);
    // Serialized once, because the signature covers a hash of these exact bytes.
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    if (!m_credentials)
        throw std::logic_error("TranscribeClient has no credentials source");
    const AwsCredentials credentials = co_await m_credentials();
    // Signing comes last because it covers the headers already set; one added afterwards would go
    // out unsigned.
    SigV4Signer(m_region, QStringLiteral("transcribe")).sign(request, "POST", payload, credentials, m_clock.nowUtc());
    const QByteArray verb = QByteArrayLiteral("POST");
    QCoro::Task<HttpResponse> sending = m_http->send(request, verb, payload, m_timeout, cancel, m_clock);
    const HttpResponse response = co_await sending;
    // A body that is not a JSON object gives an empty one here, so a failure then reads "HTTP
    // 503", say, with an empty message.
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    if (!response.isSuccess()) {
        // "__type" may carry a namespace before "#".
        QString code = answer.value(QStringLiteral("__type")).toString().section(QLatin1Char('#'), -1);
        if (code.isEmpty())
            code = QStringLiteral("HTTP %1").arg(response.status);
        QString message = answer.value(QStringLiteral("message")).toString();
        if (message.isEmpty())
            message = answer.value(QStringLiteral("Message")).toString();
        throw TranscribeException(code, message, response.status);
    }
    co_return answer;
}

QCoro::Task<void> TranscribeClient::startTranscriptionJob(TranscriptionJobRequest job)
{
    const QJsonObject body{{"TranscriptionJobName", job.jobName},
                           {"LanguageCode", job.languageCode},
                           {"Media", QJsonObject{{"MediaFileUri", job.mediaFileUri}}},
                           {"MediaFormat", job.mediaFormat},
                           {"OutputBucketName", job.outputBucketName},
                           {"OutputKey", job.outputKey}};
    // The answer's body is dropped; how the job fares is read with getTranscriptionJob().
    co_await call("StartTranscriptionJob", body);
}

QCoro::Task<TranscriptionJobStatus> TranscribeClient::getTranscriptionJob(QString jobName)
{
    const QJsonObject answer = co_await call("GetTranscriptionJob", QJsonObject{{"TranscriptionJobName", jobName}});
    const QJsonObject job = answer.value(QStringLiteral("TranscriptionJob")).toObject();
    TranscriptionJobStatus status;
    // A missing or null field leaves the optional unset, which stays distinct from an empty
    // string.
    if (job.value(QStringLiteral("TranscriptionJobStatus")).isString())
        status.status = job.value(QStringLiteral("TranscriptionJobStatus")).toString();
    if (job.value(QStringLiteral("FailureReason")).isString())
        status.failureReason = job.value(QStringLiteral("FailureReason")).toString();
    co_return status;
}

QCoro::Task<void> TranscribeClient::deleteTranscriptionJob(QString jobName, CancellationToken cancel)
{
    co_await call("DeleteTranscriptionJob", QJsonObject{{"TranscriptionJobName", jobName}}, cancel);
}

}  // namespace brelvo
