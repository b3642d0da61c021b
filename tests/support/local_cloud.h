#pragma once

// Our own client of the cloud table pointed at DynamoDB Local, or at a relay or fake in front of
// it, for the tests that exercise the client or what is built on it.

#include "utils/connectivity_reporter.h"
#include "utils/dynamo_client.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace brelvo::test {

// Fixed credentials of `accessKey`: DynamoDB Local keeps one database per access key and checks
// no signature. Each call is told to `reporter`.
inline std::shared_ptr<DynamoClient> localDynamoClient(const QUrl& endpoint,
                                                       const QString& accessKey = QStringLiteral("BRELVOTEST"),
                                                       ConnectivityReporter reporter = {},
                                                       std::chrono::milliseconds timeout = DynamoClient::defaultTimeout)
{
    return std::make_shared<DynamoClient>(
        QStringLiteral("ap-southeast-2"),
        [accessKey]() -> QCoro::Task<AwsCredentials> {
            co_return AwsCredentials{accessKey, QStringLiteral("localsecret"), QStringLiteral("localtoken"), {}};
        },
        endpoint, nullptr, Clock::system(), timeout, std::move(reporter));
}

}  // namespace brelvo::test
