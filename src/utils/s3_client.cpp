#include "utils/s3_client.h"

#include "utils/sig_v4_signer.h"
#include "utils/string_extensions.h"

#include <QNetworkRequest>

namespace brelvo {

namespace {

QString xmlField(const QByteArray& body, const QString& name)
{
    return AwsServiceException::xmlField(body, name);
}

QByteArray metadataHeaderValue(const QString& value)
{
    return (isPrintableAscii(value) ? value : mimeEncodedWord(value)).toLatin1();
}

}  // namespace

S3Client::S3Client(QString region, CredentialsSource credentials, QUrl endpoint, std::shared_ptr<HttpClient> http,
                   Clock& clock, std::chrono::milliseconds timeout)
    : m_region(std::move(region)),
      m_credentials(std::move(credentials)),
      m_endpoint(!endpoint.isEmpty() ? std::move(endpoint) : endpointOverride()),
      m_http(http ? std::move(http) : std::make_shared<HttpClient>()),
      m_clock(clock),
      m_timeout(timeout)
{
}

QUrl S3Client::endpointOverride() { return QUrl(qEnvironmentVariable("BRELVO_MOTO_ENDPOINT")); }

QUrl S3Client::objectUrl(const QString& bucket, const QString& key) const
{
    // The address would lose the leading "/" and name another object.
    if (key.startsWith(QLatin1Char('/')))
        throw std::invalid_argument("An object key beginning with \"/\" cannot be sent as given");
    QStringList segments;
    for (const QString& segment : key.split(QLatin1Char('/'))) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw std::invalid_argument("An object key with a \".\" or \"..\" segment cannot be sent as given");
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    }
    QUrl url;
    QString path = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    if (m_endpoint.isEmpty()) {
        url = QUrl(QStringLiteral("https://%1.s3.%2.amazonaws.com").arg(bucket, m_region));
    } else {
        url = m_endpoint;
        path = QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(bucket)) + path;
    }
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

QCoro::Task<HttpResponse> S3Client::send(QUrl url, QByteArray verb, QByteArray body,
                                         QList<QPair<QByteArray, QByteArray>> headers, CancellationToken cancel)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (!m_credentials)
        throw std::logic_error("S3Client has no credentials source");
    const AwsCredentials credentials = co_await m_credentials();
    SigV4Signer(m_region, QStringLiteral("s3")).sign(request, verb, body, credentials, m_clock.nowUtc());
    const HttpResponse response = co_await m_http->send(request, verb, body, m_timeout, cancel, m_clock);
    if (!response.isSuccess())
        throw S3Exception(xmlField(response.body, QStringLiteral("Code")), xmlField(response.body, QStringLiteral("Message")),
                          response.status);
    co_return response;
}

QCoro::Task<void> S3Client::putObject(QString bucket, QString key, QByteArray body, QByteArray contentType,
                                      QByteArray serverSideEncryption, QList<QPair<QString, QString>> metadata)
{
    const QUrl url = objectUrl(bucket, key);
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", contentType}};
    if (!serverSideEncryption.isEmpty())
        headers.append({"x-amz-server-side-encryption", serverSideEncryption});
    for (const auto& [name, value] : metadata)
        headers.append({"x-amz-meta-" + name.toLower().toLatin1(), metadataHeaderValue(value)});
    co_await send(url, "PUT", body, headers);
}

QCoro::Task<void> S3Client::deleteObject(QString bucket, QString key, CancellationToken cancel)
{
    const QUrl url = objectUrl(bucket, key);
    co_await send(url, "DELETE", {}, {}, cancel);
}

QCoro::Task<QByteArray> S3Client::getObject(QString bucket, QString key)
{
    const QUrl url = objectUrl(bucket, key);
    const HttpResponse response = co_await send(url, "GET", {}, {});
    co_return response.body;
}

QCoro::Task<void> S3Client::copyObject(QString copySource, QString bucket, QString key)
{
    const QUrl url = objectUrl(bucket, key);
    // Built apart: GCC 12 miscompiles such a list made inside a co_await expression.
    QList<QPair<QByteArray, QByteArray>> headers;
    headers.append({QByteArrayLiteral("x-amz-copy-source"), copySource.toUtf8()});
    const HttpResponse response = co_await send(url, "PUT", {}, headers);
    // A copy can fail after the service has already answered 200: the error is then the body.
    if (response.body.contains("<Error>"))
        throw S3Exception(xmlField(response.body, QStringLiteral("Code")),
                          xmlField(response.body, QStringLiteral("Message")), response.status);
}

}  // namespace brelvo
