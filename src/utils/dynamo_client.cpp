#include "dynamo_client.h"

#include "core/aws_credential_provider.h"
#include "core/connectivity_notifier.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo {

DynamoException::DynamoException(QString type, QString message, int status, QStringList cancellationReasons)
    : std::runtime_error((type + QStringLiteral(": ") + message).toStdString()),
      m_type(std::move(type)),
      m_message(std::move(message)),
      m_status(status),
      m_cancellationReasons(std::move(cancellationReasons))
{
}

DynamoException DynamoException::fromResponse(const HttpResponse& response)
{
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    // "com.amazonaws.dynamodb.v20120810#ConditionalCheckFailedException": the name after "#".
    QString type = answer.value("__type").toString();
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

DynamoClient::DynamoClient(QString region, CredentialsSource credentials, QUrl endpoint,
                           std::shared_ptr<HttpClient> http, const Clock& clock, std::chrono::milliseconds timeout)
    : m_region(std::move(region)),
      m_credentials(credentials ? std::move(credentials) : [] { return awsClientCredentialsProvider(); }),
      m_signer(m_region, QStringLiteral("dynamodb")),
      m_clock(clock),
      m_endpoint(!endpoint.isEmpty()            ? std::move(endpoint)
                 : !endpointOverride().isEmpty() ? endpointOverride()
                                                 : awsEndpoint(m_region)),
      m_http(http ? std::move(http) : std::make_shared<HttpClient>()),
      m_timeout(timeout)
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

QCoro::Task<QJsonObject> DynamoClient::call(QString operation, QJsonObject body)
{
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amz-json-1.0"));
    request.setRawHeader("X-Amz-Target", "DynamoDB_20120810." + operation.toLatin1());
    // Small JSON answers: compressing them costs the peer more time than it saves on the wire.
    request.setRawHeader("Accept-Encoding", "identity");
    const AwsCredentials credentials = co_await m_credentials();
    m_signer.sign(request, "POST", payload, credentials, m_clock.nowUtc());
    // An error answer too proves the network works.
    const HttpResponse response = co_await sendReported(*m_http, request, "POST", payload, m_timeout);
    if (!response.isSuccess())
        throw DynamoException::fromResponse(response);
    co_return QJsonDocument::fromJson(response.body).object();
}

}  // namespace brelvo
