/*
 * Builds the cloud table's clients and services from what a container holds. The credential
 * provider is looked up once per build, while the region and the table name are wrapped in
 * functions that read the settings when called. appTable() is the common path for table services,
 * and appDynamoClient() makes the client under them and under the document clients.
 */
#include "core/clients/cloud_table.h"

#include "base/di/provider_family.h"
#include "core/session/app_config.h"

namespace brelvo {

namespace {

// The closure keeps its own AppConfig and not `ref`, so it may be called after the builder has
// returned.
std::function<QString()> setting(Ref& ref, QString (AppConfig::*read)() const)
{
    return [config = AppConfig(boundCredentialProvider(ref)), read] { return (config.*read)(); };
}

// Keyed by milliseconds: a duration has no hash of its own.
const ProviderFamily<DecimalDocumentClient, qint64> documentClientWithinProvider{[](Ref& ref, const qint64& timeout) {
    return DecimalDocumentClient(appDynamoClient(boundCredentialProvider(ref), ref.read(connectivityReporterProvider),
                                                 std::chrono::milliseconds(timeout)));
}};

}  // namespace

std::function<QString()> dataTableName(Ref& ref)
{
    return setting(ref, &AppConfig::dataTable);
}

std::shared_ptr<DynamoClient> appDynamoClient(AwsCredentialProvider* credentials, ConnectivityReporter reporter,
                                              std::chrono::milliseconds timeout)
{
    return std::make_shared<DynamoClient>(
        [config = AppConfig(credentials)] { return config.region(); },
        [credentials] { return awsClientCredentialsProvider(credentials); }, QUrl(), nullptr, Clock::system(), timeout,
        std::move(reporter));
}

DynamoService appTable(Ref& ref, std::function<QString()> tableName)
{
    // One pointer serves both the client's signing and the service, so the two cannot work with
    // different providers.
    AwsCredentialProvider* credentials = boundCredentialProvider(ref);
    return DynamoService(appDynamoClient(credentials, ref.read(connectivityReporterProvider)), std::move(tableName),
                         ref.read(clockProvider), credentials);
}

const Provider<DynamoService> auditTableProvider{
    [](Ref& ref) { return appTable(ref, setting(ref, &AppConfig::auditTable)); }};

const Provider<DynamoService> aiLogTableProvider{
    [](Ref& ref) { return appTable(ref, setting(ref, &AppConfig::aiLogTable)); }};

const Provider<DecimalDocumentClient>& documentClientWithin(std::chrono::milliseconds timeout)
{
    // The argument converts to milliseconds first, so 5 s and 5000 ms both give the key 5000.
    return documentClientWithinProvider(timeout.count());
}

}  // namespace brelvo
