#pragma once

#include "utils/aws_credentials.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

namespace brelvo {

// A request as the signature sees it: the path as it goes on the wire (percent-encoded as sent;
// the signer encodes it once more, or for S3 decodes it and encodes it once), the query decoded.
struct SigV4Request {
    QByteArray method;
    QString path = QStringLiteral("/");
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;   // "host" included
    QByteArray body;
};

// AWS Signature Version 4 for one region and service.
class SigV4Signer {
public:
    SigV4Signer(QString region, QString service);

    const QString& region() const { return m_region; }
    const QString& service() const { return m_service; }

    // The "Authorization" value for a request whose headers already carry everything that is
    // signed ("x-amz-date" and, with a session token, "x-amz-security-token" among them).
    QByteArray authorization(const SigV4Request& request, const AwsCredentials& credentials,
                             const QDateTime& at) const;

    // Signs a request about to be sent: sets "Host", "X-Amz-Date", "X-Amz-Security-Token" when
    // the credentials carry one, and "Authorization"; for S3 also "x-amz-content-sha256" (the
    // body's hash) unless the caller set it (to "UNSIGNED-PAYLOAD", say), and the URL's path in
    // the one encoding that is signed. Every header already set on the request is signed but the
    // user agent and the hop-by-hop ones, which may change in transit. The path is signed as the
    // network layer sends it.
    void sign(QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
              const AwsCredentials& credentials, const QDateTime& at) const;

    // The query of a presigned address (the request's own pairs and the "X-Amz-*" ones, sorted
    // and encoded), "X-Amz-Signature" last. Only the request's headers are signed, with the
    // empty payload's hash.
    QByteArray presignedQuery(SigV4Request request, const AwsCredentials& credentials, const QDateTime& at,
                              int expiresSeconds) const;

    static QByteArray amzDate(const QDateTime& at);   // "20150830T123600Z"

private:
    QByteArray scope(const QDateTime& at) const;
    QByteArray signatureOf(const SigV4Request& request, const AwsCredentials& credentials, const QDateTime& at,
                           QByteArray* signedHeaders) const;
    QByteArray signingKey(const QString& secret, const QByteArray& day) const;
    bool isS3() const { return m_service == QLatin1String("s3"); }
    QByteArray canonicalRequest(const SigV4Request& request, QByteArray* signedHeaders) const;

    QString m_region;
    QString m_service;
};

// `text` (an error answer, a failure's words) with the signed request's secrets taken out: the
// "Authorization" value and its signature, and the session token, also as JSON writes them. A
// refused signature's answer may quote the canonical request, token and all.
QString withoutSignedSecrets(QString text, const QNetworkRequest& signedRequest);

}  // namespace brelvo
