#pragma once

// Where the local peers that scripts/test started listen. A test that needs a peer that is not
// there fails with a message saying so; it never skips.

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

#include <stdexcept>

namespace brelvo::test {

class PeerMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QUrl dynamoEndpoint();   // DynamoDB Local
QUrl motoEndpoint();     // moto_server: S3, SES, Transcribe

// A plain HTTP exchange for the harness's own set-up calls, run to completion.
struct HttpExchange {
    int status = 0;
    QByteArray body;
    QString networkError;   // empty when the peer answered
};
HttpExchange sendBlocking(QNetworkRequest request, const QByteArray& verb, const QByteArray& body = {},
                          int timeoutMs = 15000);

// An Authorization header of the Signature V4 shape naming `accessKey`. The local peers read
// the key (DynamoDB Local keeps a database per key without -sharedDb) but check no signature.
QByteArray unsignedAuthorization(const QString& accessKey, const QString& service,
                                 const QString& region = QStringLiteral("ap-southeast-2"));

}  // namespace brelvo::test
