#pragma once

#include <QDateTime>
#include <QString>

namespace brelvo {

// What the request signer signs with: temporary cloud credentials and when they stop working.
// The secret and the session token must never be printed.
struct AwsCredentials {
    QString accessKeyId;
    QString secretAccessKey;
    QString sessionToken;   // empty for long-lived keys
    QDateTime expiration;   // invalid when the credentials do not expire

    bool operator==(const AwsCredentials&) const = default;
};

}  // namespace brelvo
