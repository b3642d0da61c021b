#pragma once

// A bucket of the test's own on moto_server, made when the test starts, with our object-storage
// client over it and raw reads for checking what was stored.

#include "peers.h"
#include "run_task.h"

#include "base/clock.h"
#include "utils/http_client.h"
#include "utils/s3_client.h"

#include <QNetworkRequest>
#include <QStringList>

#include <QRandomGenerator>

#include <memory>
#include <stdexcept>

namespace brelvo::test {

class MotoBucket {
public:
    explicit MotoBucket(const QString& prefix = QStringLiteral("brelvo-test"))
        : m_name(
            QStringLiteral("%1-%2").arg(prefix).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))
    {
        make();
    }
    // A bucket of exactly this name; one already there is kept.
    static MotoBucket named(const QString& name) { return MotoBucket(name, Exact{}); }

    const QString& name() const { return m_name; }

    // An unsigned request for `key` of this bucket (the bucket itself when empty).
    QNetworkRequest request(const QString& key = {}) const
    {
        // Keys go as the client sends them: each segment percent-encoded.
        QStringList segments{m_name};
        if (!key.isEmpty())
            for (const QString& segment : key.split(QLatin1Char('/')))
                segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
        QUrl url = motoEndpoint();
        url.setPath("/" + segments.join('/'), QUrl::TolerantMode);
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", unsignedAuthorization("BRELVOTEST", "s3", "us-east-1"));
        request.setRawHeader("X-Amz-Date", "20260101T000000Z");
        request.setRawHeader("X-Amz-Content-Sha256", "UNSIGNED-PAYLOAD");
        return request;
    }

    // The object's answer, headers (its metadata among them) and body included.
    HttpResponse get(const QString& key, const QByteArray& verb = "GET") const
    {
        HttpClient http;
        return runTask(http.send(request(key), verb, {}, std::chrono::seconds(10)));
    }
    bool exists(const QString& key) const { return get(key, "HEAD").status == 200; }
    void put(const QString& key, const QByteArray& body) const
    {
        if (sendBlocking(request(key), "PUT", body).status != 200)
            throw std::runtime_error("moto_server did not store the object");
    }
    // Every key of the bucket, in the listing's order.
    QStringList keys() const
    {
        const QByteArray listing = get({}).body;
        QStringList found;
        qsizetype at = 0;
        while ((at = listing.indexOf("<Key>", at)) >= 0) {
            const qsizetype end = listing.indexOf("</Key>", at);
            found.append(QString::fromUtf8(listing.mid(at + 5, end - at - 5)));
            at = end;
        }
        return found;
    }

    std::unique_ptr<S3Client> client(Clock& clock = Clock::system()) const
    {
        return std::make_unique<S3Client>(
            "us-east-1",
            []() -> QCoro::Task<AwsCredentials> {
                co_return AwsCredentials{"BRELVOTEST", "secret", {}, {}};
            },
            motoEndpoint(), nullptr, clock);
    }

private:
    struct Exact {};
    MotoBucket(const QString& name, Exact) : m_name(name) { make(); }
    void make() const
    {
        if (sendBlocking(request(), "PUT").status != 200)
            throw std::runtime_error("moto_server did not make the bucket");
    }

    QString m_name;
};

}  // namespace brelvo::test
