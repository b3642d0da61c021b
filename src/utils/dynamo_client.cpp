/*
 * Sends one table operation as a signed POST and turns what comes back into the answer's JSON or
 * an exception. DynamoClient::call serialises the body, settles region and endpoint, waits for
 * credentials, signs, and sends through the shared HTTP client, with a check that fills the answer
 * from a success. An error status becomes a DynamoException decoded from the reply body, while a
 * success that is no JSON object counts as a transport failure. Region and credentials are asked
 * anew on each call, so a client can outlive a session.
 */
#include "dynamo_client.h"

#include "core/connectivity/connectivity_notifier.h"
#include "exceptions/session_exceptions.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace brelvo {

// The base class is built before the members, so its text is composed from type and message while
// both are still whole; only then are they moved.
DynamoException::DynamoException(QString type, QString message, int status, QStringList cancellationReasons)
    : ServiceReplyException((type + QStringLiteral(": ") + message).toStdString(), status),
      m_type(std::move(type)),
      m_message(std::move(message)),
      m_cancellationReasons(std::move(cancellationReasons))
{
}

// Works for any body: one that is no JSON reads as an empty object and each field falls back. A
// 503 with an HTML page becomes "UnknownError: HTTP status 503".
DynamoException DynamoException::fromResponse(const HttpResponse& response)
{
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    // "com.amazonaws.dynamodb.v20120810#ConditionalCheckFailedException": the name after "#".
    QString type = answer.value("__type").toString();
    // Without a "#", lastIndexOf gives -1 and mid(0) keeps the whole name.
    type = type.mid(type.lastIndexOf(QLatin1Char('#')) + 1);
    if (type.isEmpty())
        type = response.status == 500 ? QStringLiteral("InternalServerError") : QStringLiteral("UnknownError");
    QString message = answer.value("message").toString();
    if (message.isEmpty())
        message = answer.value("Message").toString();
    if (message.isEmpty())
        message = QStringLiteral("HTTP status %1").arg(response.status);
    QStringList reasons;
    for (const QJsonValue& reason : answer.value("CancellationReasons").toArray())
        reasons.append(reason.toObject().value("Code").toString());
    return DynamoException(type, message, response.status, reasons);
}

// The clock is kept by reference and must outlive the client. The override is read from the
// environment here, once, and only when no endpoint is passed.
DynamoClient::DynamoClient(RegionSource region, CredentialsSource credentials, QUrl endpoint,
                           std::shared_ptr<HttpClient> http, const Clock& clock, std::chrono::milliseconds timeout,
                           ConnectivityReporter reporter)
    : m_region(std::move(region)),
      m_credentials(std::move(credentials)),
      m_clock(clock),
      m_endpoint(!endpoint.isEmpty() ? std::move(endpoint) : endpointOverride()),
      m_http(http ? std::move(http) : std::make_shared<HttpClient>()),
      m_timeout(timeout),
      m_reporter(std::move(reporter))
{
}

DynamoClient::DynamoClient(QString region, CredentialsSource credentials, QUrl endpoint,
                           std::shared_ptr<HttpClient> http, const Clock& clock, std::chrono::milliseconds timeout,
                           ConnectivityReporter reporter)
    : DynamoClient([region = std::move(region)] { return region; }, std::move(credentials), std::move(endpoint),
                   std::move(http), clock, timeout, std::move(reporter))
{
}

QUrl DynamoClient::awsEndpoint(const QString& region)
{
    return QUrl(QStringLiteral("https://dynamodb.%1.amazonaws.com/").arg(region));
}

QUrl DynamoClient::endpointOverride()
{
    return QUrl(qEnvironmentVariable("BRELVO_DYNAMODB_ENDPOINT"));
}

QCoro::Task<QJsonObject> DynamoClient::call(QString operation, QJsonObject body, CancellationToken cancel,
                                            AnswerItems items)
{
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Read once, before the wait for credentials, so that the host and the signature name the same
    // region even if the source changes meanwhile.
    const QString region = m_region();
    const QUrl endpoint = m_endpoint.isEmpty() ? awsEndpoint(region) : m_endpoint;
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amz-json-1.0"));
    request.setRawHeader("X-Amz-Target", "DynamoDB_20120810." + operation.toLatin1());
    // Small JSON answers: compressing them costs the peer more time than it saves on the wire.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!m_credentials)
        throw NoCredentialProviderError();
    const AwsCredentials credentials = co_await m_credentials();
    // Signs the very bytes that are sent. The time is taken after the credentials have arrived, so
    // a slow renewal does not age the signature.
    SigV4Signer(region, QStringLiteral("dynamodb")).sign(request, "POST", payload, credentials, m_clock.nowUtc());
    QJsonObject answer;
    // An error answer too proves the network works; a success that is no JSON object does not: a
    // hotspot's sign-in page or a proxy answered in the table's place, and the table was not
    // reached. Read as empty it would say "no such item".
    const auto isTables = [&answer, items, endpoint](const HttpResponse& response) {
        // Error replies pass through here and are decoded after the send.
        if (!response.isSuccess())
            return;
        std::optional<QJsonObject> parsed;
        if (items == AnswerItems::records) {
            parsed = answerWithRecordItems(response.body);
        } else {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
            if (error.error == QJsonParseError::NoError && document.isObject())
                parsed = document.object();
        }
        if (!parsed) {
            const QByteArray type = response.header("Content-Type");
            throw HttpTransportException(
                QStringLiteral("ClientException: the answer from %1 is not the table's (HTTP %2, %3)")
                    .arg(endpoint.toString())
                    .arg(response.status)
                    .arg(type.isEmpty() ? QStringLiteral("no content type") : QString::fromLatin1(type))
                    .toStdString(),
                QNetworkReply::UnknownNetworkError);
        }
        // Kept from the check, so the body is parsed only once; the lambda writes to a local that
        // lives until the call returns.
        answer = std::move(*parsed);
    };
    const HttpResponse response = co_await sendReported(*m_http, m_reporter, request, "POST", payload, m_timeout, cancel,
                                                          isTables);
    if (!response.isSuccess())
        throw DynamoException::fromResponse(response);
    co_return answer;
}

}  // namespace brelvo
