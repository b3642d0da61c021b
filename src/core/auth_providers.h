#pragma once

// The one sign-in client and the one credential provider of the process. Start-up builds both
// and binds them as overrides; reading either without that is a start-up fault.

#include "core/auth_api_client.h"
#include "core/aws_credential_provider.h"
#include "core/di/provider.h"

namespace brelvo {

inline const Provider<AuthApiClient> authApiClientProvider{MustOverride{"AuthApiClient must be initialized in main"}};

inline const Provider<AwsCredentialProvider> awsCredentialProviderProvider{
    MustOverride{"AwsCredentialProvider must be initialized in main"}};

}  // namespace brelvo
