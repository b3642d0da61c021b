#pragma once

// moto_server's SES as a test checks it: senders verified and messages read back through the
// harness's own calls, so a test never depends on the client it tests.

#include "peers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrl>

#include <stdexcept>

namespace brelvo::test {

inline QNetworkRequest motoSesRequest()
{
    QNetworkRequest request(motoEndpoint());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Authorization", unsignedAuthorization(QStringLiteral("BRELVOTEST"), QStringLiteral("ses")));
    request.setRawHeader("X-Amz-Date", "20260101T000000Z");
    return request;
}

inline void verifyInMoto(const QString& address)
{
    const QByteArray form = "Action=VerifyEmailIdentity&EmailAddress=" + QUrl::toPercentEncoding(address);
    if (sendBlocking(motoSesRequest(), "POST", form).status != 200)
        throw std::runtime_error("moto_server did not verify the sender");
}

// What moto's SES holds for one recipient (every test program shares one moto_server).
inline QList<QJsonObject> motoMessagesTo(const QString& to)
{
    QUrl url = motoEndpoint();
    url.setPath(QStringLiteral("/moto-api/data.json"));
    // The dump holds every test program's data, so under load it can come slowly or not at all:
    // a failed read is tried again and then fails the test, never reads as "no messages".
    HttpExchange answer;
    for (int attempt = 0; attempt < 3 && answer.status != 200; ++attempt)
        answer = sendBlocking(QNetworkRequest(url), "GET", {}, 60000);
    if (answer.status != 200)
        throw std::runtime_error(("moto_server's data could not be read: " + answer.networkError + " "
                                  + QString::number(answer.status))
                                     .toStdString());
    QList<QJsonObject> found;
    for (const QJsonValue& message : QJsonDocument::fromJson(answer.body)["ses"]["Message"].toArray())
        if (message["destinations"]["ToAddresses"].toArray().contains(to))
            found.append(message.toObject());
    return found;
}

// An address no other test run sends to.
inline QString uniqueMotoAddress(const QString& name)
{
    return QStringLiteral("%1-%2@customer.invalid")
        .arg(name)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

}  // namespace brelvo::test
