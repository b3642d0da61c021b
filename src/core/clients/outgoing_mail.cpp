/*
 * Pairs a function that opens a mail client with one that reads the sender address, both working
 * from the same credential provider.
 */
#include "core/clients/outgoing_mail.h"

#include "base/clock_provider.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"

namespace brelvo {

OutgoingMail appOutgoingMail(AwsCredentialProvider* credentials, Clock& clock, QUrl endpoint)
{
    // Region and sender are read when the functions run, so the captured pointer and clock must
    // outlive the result.
    auto open = [credentials, &clock, endpoint]() {
        return std::make_unique<SesClient>(AppConfig(credentials).region(), awsClientCredentialsSource(credentials),
                                           endpoint, nullptr, clock);
    };
    return {std::move(open), [credentials] { return AppConfig(credentials).mailFrom(); }};
}

const Provider<OutgoingMail> outgoingMailProvider{
    [](Ref& ref) { return appOutgoingMail(boundCredentialProvider(ref), ref.read(clockProvider)); }};

}  // namespace brelvo
