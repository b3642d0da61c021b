/*
 * Gives the product media bucket as two functions, one opening a storage client and one reading
 * the name, both evaluated against the settings when called. The credentials and the clock must
 * outlive them.
 */
#include "core/clients/product_media_storage.h"

#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "base/clock_provider.h"

namespace brelvo {

ProductMediaStorage productMediaStorage(Ref& ref)
{
    AwsCredentialProvider* credentials = boundCredentialProvider(ref);
    Clock& clock = ref.read(clockProvider);
    auto open = [credentials, &clock]() {
        S3Client::CredentialsSource source;
        // Without a bound provider the source stays an empty function, so no null pointer is
        // followed here.
        if (credentials)
            source = [credentials]() { return credentials->retrieve(); };
        return std::make_unique<S3Client>(AppConfig(credentials).region(), std::move(source), QUrl(), nullptr, clock);
    };
    return {std::move(open), [credentials] { return AppConfig(credentials).productMediaBucket(); }};
}

}  // namespace brelvo
