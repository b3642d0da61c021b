#pragma once

// Checks the Signature V4 of a request as a service received it, with botocore's signer
// (sigv4_check.py), never with ours.

#include "utils/aws_credentials.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

namespace brelvo::test {

struct ReceivedRequest {
    QByteArray method;
    QString url;   // scheme, the Host header and the request target as it arrived
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

class SigV4Checker {
public:
    SigV4Checker();   // throws when python3 with botocore cannot be started
    ~SigV4Checker();
    SigV4Checker(const SigV4Checker&) = delete;
    SigV4Checker& operator=(const SigV4Checker&) = delete;

    // Why a service for `region` and `service` holding `credentials` would refuse the request;
    // none when it would accept it.
    std::optional<QString> problem(const ReceivedRequest& request, const AwsCredentials& credentials,
                                   const QString& region, const QString& service);

private:
    std::unique_ptr<QProcess> m_checker;
};

}  // namespace brelvo::test
