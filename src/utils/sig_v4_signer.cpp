#include "sig_v4_signer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <map>

namespace brelvo {

namespace {

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray sha256Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// RFC 3986 encoding as the signature wants it: only the unreserved characters stay as they are.
QByteArray uriEncode(const QString& text, bool keepSlash)
{
    return text.toUtf8().toPercentEncoding(keepSlash ? QByteArrayLiteral("/") : QByteArray());
}

// Services other than S3 sign the path with empty, "." and ".." segments resolved, as AWS works
// it out on its side: "/api//stt" is signed as "/api/stt".
QString normalizedPath(const QString& path)
{
    QStringList kept;
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.push_back(segment);
    }
    QString result = QLatin1Char('/') + kept.join(QLatin1Char('/'));
    if (!kept.isEmpty() && path.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

// Header values are compared trimmed, with runs of blanks as one space.
QByteArray canonicalValue(const QByteArray& value)
{
    return value.simplified();
}

}  // namespace

SigV4Signer::SigV4Signer(QString region, QString service) : m_region(std::move(region)), m_service(std::move(service))
{
}

QByteArray SigV4Signer::amzDate(const QDateTime& at)
{
    return at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray SigV4Signer::canonicalRequest(const SigV4Request& request, QByteArray* signedHeaders) const
{
    const QString signedPath = m_service == QLatin1String("s3") ? request.path : normalizedPath(request.path);
    const QByteArray path = signedPath.isEmpty() ? QByteArrayLiteral("/") : uriEncode(signedPath, true);

    std::vector<std::pair<QByteArray, QByteArray>> query;
    for (const auto& [key, value] : request.query)
        query.emplace_back(uriEncode(key, false), uriEncode(value, false));
    std::sort(query.begin(), query.end());
    QByteArray canonicalQuery;
    for (const auto& [key, value] : query) {
        if (!canonicalQuery.isEmpty())
            canonicalQuery += '&';
        canonicalQuery += key + '=' + value;
    }

    // Repeated names are signed once, their values joined by commas in the order given.
    std::map<QByteArray, QByteArray> headers;
    for (const auto& [name, value] : request.headers) {
        QByteArray& joined = headers[name.toLower()];
        if (!joined.isEmpty())
            joined += ',';
        joined += canonicalValue(value);
    }
    QByteArray canonicalHeaders;
    signedHeaders->clear();
    for (const auto& [name, value] : headers) {
        canonicalHeaders += name + ':' + value + '\n';
        if (!signedHeaders->isEmpty())
            *signedHeaders += ';';
        *signedHeaders += name;
    }

    return request.method.toUpper() + '\n' + path + '\n' + canonicalQuery + '\n' + canonicalHeaders + '\n'
        + *signedHeaders + '\n' + sha256Hex(request.body);
}

QByteArray SigV4Signer::authorization(const SigV4Request& request, const AwsCredentials& credentials,
                                      const QDateTime& at) const
{
    const QByteArray timestamp = amzDate(at);
    const QByteArray day = timestamp.left(8);
    const QByteArray scope = day + '/' + m_region.toUtf8() + '/' + m_service.toUtf8() + "/aws4_request";

    QByteArray signedHeaders;
    const QByteArray canonical = canonicalRequest(request, &signedHeaders);
    const QByteArray stringToSign = "AWS4-HMAC-SHA256\n" + timestamp + '\n' + scope + '\n' + sha256Hex(canonical);

    QByteArray key = hmac("AWS4" + credentials.secretAccessKey.toUtf8(), day);
    key = hmac(key, m_region.toUtf8());
    key = hmac(key, m_service.toUtf8());
    key = hmac(key, QByteArrayLiteral("aws4_request"));
    const QByteArray signature = hmac(key, stringToSign).toHex();

    return "AWS4-HMAC-SHA256 Credential=" + credentials.accessKeyId.toUtf8() + '/' + scope
        + ", SignedHeaders=" + signedHeaders + ", Signature=" + signature;
}

void SigV4Signer::sign(QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
                       const AwsCredentials& credentials, const QDateTime& at) const
{
    const QUrl url = request.url();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());
    // Sent as signed, so the network layer cannot write a different one.
    request.setRawHeader("Host", host);
    request.setRawHeader("X-Amz-Date", amzDate(at));
    if (!credentials.sessionToken.isEmpty())
        request.setRawHeader("X-Amz-Security-Token", credentials.sessionToken.toUtf8());

    SigV4Request signable;
    signable.method = method;
    signable.path = url.path(QUrl::FullyDecoded);
    signable.query = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    signable.body = body;
    for (const QByteArray& name : request.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        if (lower == "authorization" || lower == "user-agent")
            continue;
        signable.headers.push_back({lower, request.rawHeader(name)});
    }
    request.setRawHeader("Authorization", authorization(signable, credentials, at));
}

}  // namespace brelvo
