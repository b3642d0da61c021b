#pragma once

// The shop's outgoing mail as the session reaches it: a fresh SES client per message (in the
// session's region, with its credentials) and the sender address "mailFrom", read at each call.

#include "base/di/provider.h"
#include "utils/ses_client.h"

#include <functional>
#include <memory>

namespace brelvo {

class AwsCredentialProvider;

struct OutgoingMail {
    std::function<std::unique_ptr<SesClient>()> open;
    std::function<QString()> from;  // throws AppConfigMissingException when unset
};

// `endpoint` empty: the client's own choice (the local peers' or AWS's).
OutgoingMail appOutgoingMail(AwsCredentialProvider* credentials, Clock& clock, QUrl endpoint = {});

extern const Provider<OutgoingMail> outgoingMailProvider;

}  // namespace brelvo
