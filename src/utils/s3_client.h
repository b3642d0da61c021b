#pragma once

// Our own client of object storage: signed gets, puts, copies and deletes of one object, the key
// sent exactly as given.

#include "base/clock.h"
#include "utils/aws_credentials.h"
#include "utils/aws_service_exception.h"
#include "utils/http_client.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace brelvo {

// An error answer of object storage: its code ("NoSuchBucket", "AccessDenied") and message.
class S3Exception : public AwsServiceException {
public:
    S3Exception(QString code, const QString& message, int status)
        : AwsServiceException(QStringLiteral("S3Exception"), std::move(code), message, status)
    {
    }
};

class S3Client {
public:
    using CredentialsSource = std::function<QCoro::Task<AwsCredentials>()>;
    static constexpr std::chrono::seconds defaultTimeout{60};

    // `endpoint` empty: BRELVO_S3_ENDPOINT when set (path-style addresses, as local peers
    // want), else AWS's bucket address in the region.
    S3Client(QString region, CredentialsSource credentials, QUrl endpoint = {}, std::shared_ptr<HttpClient> http = nullptr,
             Clock& clock = Clock::system(), std::chrono::milliseconds timeout = defaultTimeout);

    // Throws std::invalid_argument for a key with a "." or ".." segment or beginning with "/":
    // the network layer would resolve or shorten it and touch another object than the one named. `metadata` goes as the
    // object's user metadata, in order; a value that is not plain ASCII is sent encoded-word
    // (RFC 2047), as object storage asks of header values.
    QCoro::Task<void> putObject(QString bucket, QString key, QByteArray body, QByteArray contentType,
                                QByteArray serverSideEncryption = {}, QList<QPair<QString, QString>> metadata = {});
    // A cancelled `cancel` aborts the request (RequestCancelledException).
    QCoro::Task<void> deleteObject(QString bucket, QString key, CancellationToken cancel = {});
    QCoro::Task<QByteArray> getObject(QString bucket, QString key);
    // Copies within storage; `copySource` is "bucket/key" with the key's segments already
    // encoded, as the service reads it.
    QCoro::Task<void> copyObject(QString copySource, QString bucket, QString key);

    static QUrl endpointOverride();

private:
    QUrl objectUrl(const QString& bucket, const QString& key) const;
    QCoro::Task<HttpResponse> send(QUrl url, QByteArray verb, QByteArray body, QList<QPair<QByteArray, QByteArray>> headers,
                                   CancellationToken cancel = {});

    QString m_region;
    CredentialsSource m_credentials;
    QUrl m_endpoint;
    std::shared_ptr<HttpClient> m_http;
    Clock& m_clock;
    std::chrono::milliseconds m_timeout;
};

}  // namespace brelvo
