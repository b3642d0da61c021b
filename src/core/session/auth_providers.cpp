#include "core/session/auth_providers.h"

#include "exceptions/provider_not_overridden_exception.h"

namespace brelvo {

namespace {

template <typename Reader>
AwsCredentialProvider* boundCredentialsIn(Reader& reader)
{
    try {
        return &reader.read(awsCredentialProviderProvider);
    } catch (const ProviderNotOverriddenException&) {
        return nullptr;
    }
}

}  // namespace

AwsCredentialProvider* boundCredentialProvider(Ref& ref) { return boundCredentialsIn(ref); }
AwsCredentialProvider* boundCredentialProvider(ProviderContainer& container) { return boundCredentialsIn(container); }

std::optional<QString> currentRefreshToken(ProviderContainer& container)
{
    const std::optional<AuthApiSession>& session = container.read(awsCredentialProviderProvider).session();
    if (!session || session->refreshToken.isEmpty())
        return std::nullopt;
    return session->refreshToken;
}

}  // namespace brelvo
