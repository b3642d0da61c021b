/*
 * Builds the table service and the object-storage client for the AI log, both on the session's
 * bound credentials.
 */
#include "features/ai/services/ai_log_clients.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"

namespace brelvo {

// The table name is passed as a callback, so it is looked up when asked for and not fixed here.
const Provider<DynamoService> aiLogTableProvider{[](Ref& ref) {
    AwsCredentialProvider* credentials = boundCredentialProvider(ref);
    return DynamoService(appDynamoClient(credentials, ref.read(connectivityReporterProvider)),
                         [config = AppConfig(credentials)] { return config.aiLogTable(); }, ref.read(clockProvider),
                         credentials);
}};

// Unlike the table name, the region is read once, while the client is built.
const Provider<S3Client> aiLogBucketClientProvider{[](Ref& ref) {
    AwsCredentialProvider* credentials = boundCredentialProvider(ref);
    return std::make_unique<S3Client>(
        AppConfig(credentials).region(), [credentials] { return awsClientCredentialsProvider(credentials); }, QUrl(),
        nullptr, ref.read(clockProvider));
}};

}  // namespace brelvo
