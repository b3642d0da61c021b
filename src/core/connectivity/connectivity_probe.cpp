/*
 * Queries the data table for at most one staff row of a site and judges only whether an outage
 * kept the reply away. appConnectivityProbe supplies the credentials, reporter and table name;
 * each probe that goes out makes its own client with the probe's time limit.
 */
#include "core/connectivity/connectivity_probe.h"

#include "core/session/aws_credential_provider.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/offline_error.h"

#include <QJsonObject>

namespace brelvo {

ConnectivityProbe::ConnectivityProbe(ClientFactory clients, std::function<QString()> tableName,
                                     std::function<bool()> signedIn)
    : m_clients(std::move(clients)), m_tableName(std::move(tableName)), m_signedIn(std::move(signedIn))
{
}

ConnectivityProbe appConnectivityProbe(Ref& ref)
{
    // May be null: signedIn then answers false, and probe returns before the factory is asked for
    // a client.
    AwsCredentialProvider* credentials = boundCredentialProvider(ref);
    return ConnectivityProbe(
        [credentials, reporter = ref.read(connectivityReporterProvider)](std::chrono::milliseconds limit) {
            return appDynamoClient(credentials, reporter, limit);
        },
        dataTableName(ref), [credentials] { return credentials && credentials->session().has_value(); });
}

QCoro::Task<bool> ConnectivityProbe::probe(std::optional<QString> siteId) const
{
    if (!siteId || siteId->isEmpty() || !m_signedIn())
        co_return true;
    std::exception_ptr failure;
    try {
        // Made inside the try, so a failure to build the client is judged like a failed call.
        const auto client = m_clients(timeout);
        // The content of the reply is ignored, so a site without staff rows still proves the
        // connection.
        const QJsonObject body{
            {"TableName", m_tableName()},
            {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
            {"ExpressionAttributeValues",
             QJsonObject{{":pk", QJsonObject{{"S", QStringLiteral("SITE#") + *siteId}}},
                         {":sk", QJsonObject{{"S", "STAFF#"}}}}},
            {"Limit", 1},
        };
        co_await client->call(QStringLiteral("Query"), body);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // A time-out gives false, while an error that carries the service's own reply gives true.
    co_return !isOfflineError(failure);
}

}  // namespace brelvo
