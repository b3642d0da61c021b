#pragma once

#include "utils/aws_credentials.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

namespace brelvo {

// A request as the signature sees it: path and query not yet percent-encoded.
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

    // Signs a request about to be sent: sets "X-Amz-Date", "X-Amz-Security-Token" when the
    // credentials carry one, and "Authorization". Every header already set on the request is
    // signed, so headers added later (the user agent) may change in transit.
    void sign(QNetworkRequest& request, const QByteArray& method, const QByteArray& body,
              const AwsCredentials& credentials, const QDateTime& at) const;

    static QByteArray amzDate(const QDateTime& at);   // "20150830T123600Z"

private:
    QByteArray canonicalRequest(const SigV4Request& request, QByteArray* signedHeaders) const;

    QString m_region;
    QString m_service;
};

}  // namespace brelvo
