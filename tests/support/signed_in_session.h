#pragma once

// A credential provider over the fake sign-in service, on a fake clock, with an in-memory store:
// what a test needs to be signed in.

#include "fake_clock.h"
#include "fake_sign_in_service.h"
#include "run_task.h"

#include "core/session/auth_api_client.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/secure_session_storage.h"

#include <chrono>

namespace brelvo::test {

struct SignedInSession {
    explicit SignedInSession(std::chrono::milliseconds deadline = std::chrono::seconds(5))
        : api(service.baseAddress(), deadline)
    {
        service.addUser(identifier, password);
    }

    // Signs in with the fake's user and hands the session to the provider, as the sign-in screen does.
    AuthApiSession signIn()
    {
        const auto outcome = runTask(api.login(identifier, password, true));
        if (!outcome.isOk())
            throw std::runtime_error("the fake sign-in service refused the test user");
        runTask(provider.seed(outcome.value().session));
        return outcome.value().session;
    }

    QString identifier = QStringLiteral("sam@harbourcafe.nz");
    QString password = QStringLiteral("Kereru-Flat-White-81");
    FakeClock clock;
    FakeSignInService service{clock};
    AuthApiClient api;
    MemorySessionStorage storage;
    AwsCredentialProvider provider{api, storage, clock};
};

}  // namespace brelvo::test
