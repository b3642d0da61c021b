#include "sig_v4_signer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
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
QByteArray uriEncode(const QByteArray& text, bool keepSlash)
{
    return text.toPercentEncoding(keepSlash ? QByteArrayLiteral("/") : QByteArray());
}

QByteArray uriEncode(const QString& text, bool keepSlash)
{
    return uriEncode(text.toUtf8(), keepSlash);
}

// The path as the network layer sends it: dot segments resolved, percent-encoded, a caller's
// own escapes ("%2F", "%3A") kept.
QByteArray wirePath(const QUrl& url)
{
    const QByteArray path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded).toUtf8();
    return path.isEmpty() ? QByteArrayLiteral("/") : path;
}

// Services other than S3 resolve empty, "." and ".." segments of the path received and encode
// it once more: "/api//a%20b" is signed as "/api/a%2520b".
QByteArray doubleEncodedPath(const QByteArray& path)
{
    QByteArrayList kept;
    for (const QByteArray& segment : path.split('/')) {
        if (segment.isEmpty() || segment == ".")
            continue;
        if (segment == "..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.push_back(segment);
    }
    QByteArray result = '/' + kept.join('/');
    if (!kept.isEmpty() && path.endsWith('/'))
        result += '/';
    return uriEncode(result, true);
}

// S3 signs the path as it decodes it, encoded exactly once, nothing resolved: it reads "%2F" as
// "/", so "/a%2Fb" is signed as "/a/b" (and sent so).
QByteArray singleEncodedPath(const QByteArray& path)
{
    return uriEncode(QByteArray::fromPercentEncoding(path), true);
}

// Rewritten or added by the network layer, proxies or load balancers on the way, so never signed.
bool isHopByHop(const QByteArray& lowerName)
{
    static const QByteArrayList names{"connection", "expect",  "te", "upgrade", "transfer-encoding",
                                      "proxy-authorization", "keep-alive", "x-amzn-trace-id"};
    return names.contains(lowerName);
}

// Header values are compared trimmed, with runs of blanks as one space.
QByteArray canonicalValue(const QByteArray& value)
{
    return value.simplified();
}

// The query's pairs encoded, sorted by encoded key and joined with "&".
QByteArray canonicalQueryOf(const QList<QPair<QString, QString>>& pairs)
{
    std::vector<std::pair<QByteArray, QByteArray>> query;
    for (const auto& [key, value] : pairs)
        query.emplace_back(uriEncode(key, false), uriEncode(value, false));
    std::sort(query.begin(), query.end());
    QByteArray canonical;
    for (const auto& [key, value] : query) {
        if (!canonical.isEmpty())
            canonical += '&';
        canonical += key + '=' + value;
    }
    return canonical;
}

}  // namespace

SigV4Signer::SigV4Signer(QString region, QString service) : m_region(std::move(region)), m_service(std::move(service))
{
}

QByteArray SigV4Signer::amzDate(const QDateTime& at)
{
    // Written by hand: a request names its time four times, and a formatted toString costs more
    // than the rest of the signature's text.
    const QDateTime utc = at.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    char text[17];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", day.year(), day.month(), day.day(), time.hour(),
                  time.minute(), time.second());
    return QByteArray(text, 16);
}

QByteArray SigV4Signer::canonicalRequest(const SigV4Request& request, QByteArray* signedHeaders) const
{
    const QByteArray sent = request.path.isEmpty() ? QByteArrayLiteral("/") : request.path.toUtf8();
    const QByteArray path = isS3() ? singleEncodedPath(sent) : doubleEncodedPath(sent);

    const QByteArray canonicalQuery = canonicalQueryOf(request.query);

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

    // S3 lets the sender name the payload's hash, or "UNSIGNED-PAYLOAD", and signs that.
    const auto givenHash = headers.find(QByteArrayLiteral("x-amz-content-sha256"));
    const QByteArray payloadHash = givenHash != headers.end() ? givenHash->second : sha256Hex(request.body);

    return request.method.toUpper() + '\n' + path + '\n' + canonicalQuery + '\n' + canonicalHeaders + '\n'
        + *signedHeaders + '\n' + payloadHash;
}

QByteArray SigV4Signer::authorization(const SigV4Request& request, const AwsCredentials& credentials,
                                      const QDateTime& at) const
{
    QByteArray signedHeaders;
    const QByteArray signature = signatureOf(request, credentials, at, &signedHeaders);
    return "AWS4-HMAC-SHA256 Credential=" + credentials.accessKeyId.toUtf8() + '/' + scope(at)
        + ", SignedHeaders=" + signedHeaders + ", Signature=" + signature;
}

QByteArray SigV4Signer::scope(const QDateTime& at) const
{
    return amzDate(at).left(8) + '/' + m_region.toUtf8() + '/' + m_service.toUtf8() + "/aws4_request";
}

QByteArray SigV4Signer::signatureOf(const SigV4Request& request, const AwsCredentials& credentials, const QDateTime& at,
                                    QByteArray* signedHeaders) const
{
    const QByteArray timestamp = amzDate(at);
    const QByteArray canonical = canonicalRequest(request, signedHeaders);
    const QByteArray stringToSign = "AWS4-HMAC-SHA256\n" + timestamp + '\n' + scope(at) + '\n' + sha256Hex(canonical);

    return hmac(signingKey(credentials.secretAccessKey, timestamp.left(8)), stringToSign).toHex();
}

QByteArray SigV4Signer::signingKey(const QString& secret, const QByteArray& day) const
{
    // The key changes only with the day, the secret, the region and the service; deriving it
    // is four HMACs a request. Each thread keeps its own, keyed without the secret in the clear.
    struct Derived {
        QByteArray day;
        QByteArray secretHash;
        QByteArray key;
    };
    thread_local std::map<std::pair<QString, QString>, Derived> derived;
    const QByteArray secretHash = QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
    Derived& kept = derived[{m_region, m_service}];
    if (kept.day != day || kept.secretHash != secretHash) {
        QByteArray key = hmac("AWS4" + secret.toUtf8(), day);
        key = hmac(key, m_region.toUtf8());
        key = hmac(key, m_service.toUtf8());
        kept = Derived{day, secretHash, hmac(key, QByteArrayLiteral("aws4_request"))};
    }
    return kept.key;
}

QByteArray SigV4Signer::presignedQuery(SigV4Request request, const AwsCredentials& credentials, const QDateTime& at,
                                       int expiresSeconds) const
{
    QByteArray signedHeaders;
    for (const auto& [name, value] : request.headers) {
        if (!signedHeaders.isEmpty())
            signedHeaders += ';';
        signedHeaders += name.toLower();
    }
    request.query.append({QStringLiteral("X-Amz-Algorithm"), QStringLiteral("AWS4-HMAC-SHA256")});
    request.query.append({QStringLiteral("X-Amz-Credential"), credentials.accessKeyId + '/' + QString::fromUtf8(scope(at))});
    request.query.append({QStringLiteral("X-Amz-Date"), QString::fromLatin1(amzDate(at))});
    request.query.append({QStringLiteral("X-Amz-Expires"), QString::number(expiresSeconds)});
    if (!credentials.sessionToken.isEmpty())
        request.query.append({QStringLiteral("X-Amz-Security-Token"), credentials.sessionToken});
    request.query.append({QStringLiteral("X-Amz-SignedHeaders"), QString::fromLatin1(signedHeaders)});
    const QByteArray signature = signatureOf(request, credentials, at, &signedHeaders);
    return canonicalQueryOf(request.query) + "&X-Amz-Signature=" + signature;
}

QString withoutSignedSecrets(QString text, const QNetworkRequest& signedRequest)
{
    static const QString hidden = QStringLiteral("[redacted]");
    const QString authorization = QString::fromUtf8(signedRequest.rawHeader("Authorization"));
    QStringList secrets{authorization, QString::fromUtf8(signedRequest.rawHeader("X-Amz-Security-Token"))};
    const qsizetype signature = authorization.indexOf(QLatin1String("Signature="));
    if (signature >= 0)
        secrets.append(authorization.mid(signature + 10));
    for (const QString& secret : std::as_const(secrets)) {
        if (secret.isEmpty())
            continue;
        text.replace(secret, hidden);
        QString escaped = secret;
        text.replace(escaped.replace(QLatin1Char('/'), QLatin1String("\\/")), hidden);
    }
    return text;
}

void SigV4Signer::sign(QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
                       const AwsCredentials& credentials, const QDateTime& at) const
{
    QUrl url = request.url();
    QByteArray path = wirePath(url);
    if (isS3()) {
        // Sent exactly as signed, so S3's own encoding of the key cannot differ from ours.
        path = singleEncodedPath(path);
        url.setPath(QString::fromLatin1(path), QUrl::TolerantMode);
        request.setUrl(url);
        if (!request.hasRawHeader("x-amz-content-sha256"))
            request.setRawHeader("x-amz-content-sha256", sha256Hex(body));
    }

    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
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
    signable.path = QString::fromLatin1(path);
    signable.query = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    signable.body = body;
    for (const QByteArray& name : request.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        if (lower == "authorization" || lower == "user-agent" || isHopByHop(lower))
            continue;
        signable.headers.push_back({lower, request.rawHeader(name)});
    }
    request.setRawHeader("Authorization", authorization(signable, credentials, at));
}

}  // namespace brelvo
