#include "core/clients/cloud_table.h"

#include "core/session/app_config.h"

namespace brelvo {

std::function<QString()> dataTableName(Ref& ref)
{
    return [config = AppConfig(boundCredentialProvider(ref))] { return config.dataTable(); };
}

std::shared_ptr<DynamoClient> appDynamoClient(AwsCredentialProvider* credentials, ConnectivityReporter reporter,
                                              std::chrono::milliseconds timeout)
{
    return std::make_shared<DynamoClient>(
        [config = AppConfig(credentials)] { return config.region(); },
        [credentials] { return awsClientCredentialsProvider(credentials); }, QUrl(), nullptr, Clock::system(), timeout,
        std::move(reporter));
}

}  // namespace brelvo
