#pragma once

// The one sign-in client and the one credential provider of the process. Start-up builds both
// and binds them as overrides; reading either without that is a start-up fault.

#include "core/session/auth_api_client.h"
#include "core/session/aws_credential_provider.h"
#include "base/di/provider.h"

namespace brelvo {

inline const Provider<AuthApiClient> authApiClientProvider{MustOverride{"AuthApiClient must be initialized in main"}};

inline const Provider<AwsCredentialProvider> awsCredentialProviderProvider{
    MustOverride{"AwsCredentialProvider must be initialized in main"}};

// The credential provider start-up bound, or none in a container without one (a test's that
// needs no session): cloud requests then fail with NoCredentialProviderError and every setting
// reads as missing.
AwsCredentialProvider* boundCredentialProvider(Ref& ref);
AwsCredentialProvider* boundCredentialProvider(ProviderContainer& container);

// The signed-in session's refresh token, or none when signed out.
std::optional<QString> currentRefreshToken(ProviderContainer& container);

}  // namespace brelvo
