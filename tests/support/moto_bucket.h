#pragma once

// A bucket of its own on moto_server for one test, reached both raw (to look at what landed)
// and through the system's storage client.

#include "fake_clock.h"
#include "peers.h"
#include "utils/s3_client.h"

#include <QNetworkRequest>
#include <QRandomGenerator>

#include <memory>
#include <stdexcept>

namespace brelvo::test {

inline QNetworkRequest motoRequest(const QString& path)
{
    QUrl url = motoEndpoint();
    url.setPath(path);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", unsignedAuthorization("BRELVOTEST", "s3", "us-east-1"));
    request.setRawHeader("X-Amz-Date", "20260101T000000Z");
    request.setRawHeader("X-Amz-Content-Sha256", "UNSIGNED-PAYLOAD");
    return request;
}

struct MotoBucket {
    MotoBucket()
    {
        if (sendBlocking(motoRequest("/" + name), "PUT").status != 200)
            throw std::runtime_error("moto_server did not make the bucket");
    }
    std::unique_ptr<S3Client> client(Clock& clock) const
    {
        return std::make_unique<S3Client>(
            "us-east-1",
            []() -> QCoro::Task<AwsCredentials> {
                co_return AwsCredentials{"BRELVOTEST", "secret", {}, {}};
            },
            motoEndpoint(), nullptr, clock);
    }
    // Keys go as the client sends them: each segment percent-encoded.
    QNetworkRequest objectRequest(const QString& key) const
    {
        QStringList segments;
        for (const QString& segment : key.split(QLatin1Char('/')))
            segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
        QUrl url = motoEndpoint();
        url.setPath("/" + name + "/" + segments.join('/'), QUrl::TolerantMode);
        QNetworkRequest request = motoRequest("/");
        request.setUrl(url);
        return request;
    }
    bool exists(const QString& key) const { return sendBlocking(objectRequest(key), "HEAD").status == 200; }
    QByteArray get(const QString& key) const { return sendBlocking(objectRequest(key), "GET").body; }
    void put(const QString& key, const QByteArray& body) const
    {
        if (sendBlocking(objectRequest(key), "PUT", body).status != 200)
            throw std::runtime_error("moto_server did not store the object");
    }
    // Every key of the bucket, in the listing's order.
    QStringList keys() const
    {
        const QByteArray listing = sendBlocking(motoRequest("/" + name), "GET").body;
        QStringList found;
        qsizetype at = 0;
        while ((at = listing.indexOf("<Key>", at)) >= 0) {
            const qsizetype end = listing.indexOf("</Key>", at);
            found.append(QString::fromUtf8(listing.mid(at + 5, end - at - 5)));
            at = end;
        }
        return found;
    }

    QString name =
        QStringLiteral("brelvo-media-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
};

}  // namespace brelvo::test
