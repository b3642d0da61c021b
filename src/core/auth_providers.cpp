/*
 * Looks up the bound credential provider and answers null when none was bound, so callers can go
 * on without one. Both overloads share one template, which needs nothing of its reader but read().
 */
#include "core/auth_providers.h"

#include "exceptions/provider_not_overridden_exception.h"

namespace brelvo {

namespace {

template <typename Reader>
AwsCredentialProvider* boundCredentialsIn(Reader& reader)
{
    try {
        return &reader.read(awsCredentialProviderProvider);
    } catch (const ProviderNotOverriddenException&) {
        // Just the missing override becomes null; another exception from the read passes on to the
        // caller.
        return nullptr;
    }
}

}  // namespace

AwsCredentialProvider* boundCredentialProvider(Ref& ref) { return boundCredentialsIn(ref); }
AwsCredentialProvider* boundCredentialProvider(ProviderContainer& container) { return boundCredentialsIn(container); }

}  // namespace brelvo
