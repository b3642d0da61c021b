/*
 * Reads the peers' endpoints from the environment on each call, and runs single requests to
 * completion in a local event loop, so callers need no signal handling.
 */
#include "peers.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace brelvo::test {

namespace {

QUrl endpointFromEnvironment(const char* variable, const char* peerName)
{
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty())
        throw PeerMissing(std::string(peerName) + " is not running: " + variable +
                          " is not set. Run the tests through scripts/test, which starts the local peers.");
    return QUrl(QString::fromUtf8(value));
}

}  // namespace

QUrl dynamoEndpoint()
{
    return endpointFromEnvironment("BRELVO_DYNAMODB_ENDPOINT", "DynamoDB Local");
}

QUrl motoEndpoint()
{
    return endpointFromEnvironment("BRELVO_MOTO_ENDPOINT", "moto_server");
}

HttpExchange sendBlocking(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, int timeoutMs)
{
    QNetworkAccessManager network;
    // Aborts a stalled transfer, which also emits finished, so the loop below ends.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and the loop would then
    // wait forever.
    if (!reply->isFinished())
        loop.exec();
    HttpExchange exchange;
    exchange.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    exchange.body = reply->readAll();
    // An HTTP error such as 404 still has a status, so networkError stays empty for it.
    if (exchange.status == 0)
        exchange.networkError = reply->errorString();
    reply->deleteLater();
    return exchange;
}

QByteArray unsignedAuthorization(const QString& accessKey, const QString& service, const QString& region)
{
    // For service s3 and region us-east-1 the scope ends in us-east-1/s3/aws4_request: region goes
    // before service here, the reverse of the parameters.
    return QStringLiteral("AWS4-HMAC-SHA256 Credential=%1/20260101/%2/%3/aws4_request, "
                          "SignedHeaders=host;x-amz-date, Signature=%4")
        .arg(accessKey, region, service, QString(64, QLatin1Char('0')))
        .toLatin1();
}

}  // namespace brelvo::test
