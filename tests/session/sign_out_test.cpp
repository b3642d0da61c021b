/*
 * Checks that signing out clears the device even when the credential store or the service fails.
 * Each case signs in through a relay, seeds the credential provider, fills the preferences and the
 * container, then breaks the store or the wire as asked and calls signOut(). The call may end in
 * SignOutIncompleteException, but the session, the user and the site must be gone either way. The
 * breaking comes last, because the sign-in uses the same wire and store.
 */
#include "session_fixture.h"
#include "fake_sign_in_service.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/secure_session_storage.h"
#include "core/session/current_session.h"
#include "exceptions/session_exceptions.h"
#include "features/auth/services/authentication_service.h"
#include "utils/logging_providers.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// A credential store that answers reads and writes but cannot delete: the session is overwritten
// with nothing instead.
class UndeletableStorage : public MemorySessionStorage {
public:
    QCoro::Task<void> remove() override
    {
        throw std::runtime_error("secure storage: the keyring went away");
        // Not reached, but it makes the function a coroutine, so the exception travels in the task
        // to whoever awaits it.
        co_return;
    }
};

// A credential store that cannot be reached at all.
class UnreachableStorage : public MemorySessionStorage {
public:
    QCoro::Task<void> remove() override
    {
        if (reached)
            co_return co_await MemorySessionStorage::remove();
        throw CredentialStoreUnavailableException(QStringLiteral("the keyring is locked"));
    }
    QCoro::Task<void> write(QString text) override
    {
        if (reached)
            co_return co_await MemorySessionStorage::write(std::move(text));
        throw CredentialStoreUnavailableException(QStringLiteral("the keyring is locked"));
    }
    bool reached = true;   // for the sign-in
};

struct SignOutCase {
    const char* name;
    bool storeDeletes;   // else it cannot delete, but can be overwritten
    bool storeReached;
    bool serviceCut;
    // A prefix of the message for the user, or none when the call completes without an exception.
    std::optional<QString> failure;   // how the sign-out ends
};

void PrintTo(const SignOutCase& c, std::ostream* out)
{
    *out << c.name;
}

class SignOut : public testing::TestWithParam<SignOutCase> {};

}  // namespace

TEST_P(SignOut, EveryStepRunsAndTheFirstFailureEndsTheCall)
{
    const SignOutCase& c = GetParam();
    test::SessionDevice device;
    test::FakeClock clock;
    test::FakeSignInService service{clock};
    const QString userId = service.addUser("sam@harbourcafe.nz", "Kereru-Flat-White-81");
    // The API client talks through this relay while the test asks the service object directly, so
    // a cut stops the client's calls and not the service.
    test::TcpRelay wire(QStringLiteral("127.0.0.1"), static_cast<quint16>(QUrl(service.baseAddress()).port()));
    AuthApiClient api(wire.urlFor(QUrl(service.baseAddress())).toString());
    UndeletableStorage undeletable;
    UnreachableStorage unreachable;
    // The store that deletes is UnreachableStorage, which acts as a plain memory store while
    // reached is true. The cast gives both branches one type, as the conditional operator needs.
    SecureSessionStorage& storage = c.storeDeletes ? static_cast<SecureSessionStorage&>(unreachable) : undeletable;
    AwsCredentialProvider provider(api, storage, clock);
    const auto login = test::runTask(api.login("sam@harbourcafe.nz", "Kereru-Flat-White-81", true));
    ASSERT_TRUE(login.isOk());
    test::runTask(provider.seed(login.value().session));

    // Everything lent here is declared above the container and so outlives it.
    ProviderContainer container({awsCredentialProviderProvider.overrideWithValue(test::lent(&provider)),
                                 devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)),
                                 sessionPersistenceServiceProvider.overrideWithValue(test::lent(&device.persistence)),
                                 debugLoggerProvider.overrideWithValue(test::lent(&device.logger))});
    device.persistence.saveUserId(userId);
    device.persistence.saveSiteId(QStringLiteral("site-1"));
    container.read(currentUserIdProvider.notifier()).set(userId);
    container.read(currentUserIsAdminProvider.notifier()).set(true);
    unreachable.reached = c.storeReached;
    if (c.serviceCut)
        wire.cut();

    std::optional<QString> ended;
    try {
        test::runTask(AuthenticationService(container).signOut());
    } catch (const SignOutIncompleteException& incomplete) {
        ended = incomplete.userMessage();
    }

    if (c.failure)
        EXPECT_TRUE(ended && ended->startsWith(*c.failure)) << ended.value_or("completed").toStdString();
    else
        EXPECT_EQ(ended, std::nullopt);
    // Signed out here whatever failed, and nothing of the session left to read.
    EXPECT_FALSE(provider.session().has_value());
    EXPECT_FALSE(device.persistence.getUserId().has_value());
    EXPECT_FALSE(device.persistence.getSiteId().has_value());
    EXPECT_FALSE(container.read(currentUserIdProvider).has_value());
    EXPECT_FALSE(container.read(currentUserIsAdminProvider));
    // restore() plays the part of the next start. With the store unreachable, neither deleting nor
    // overwriting gets through, so a session stored at sign-in can still be there and the check is
    // left out.
    if (c.storeReached) {
        test::runTask(provider.restore());
        EXPECT_FALSE(provider.session().has_value()) << "a restart would find the session";
    }
    // With the wire cut no request can reach the service to end the refresh token, so its state is
    // checked only otherwise.
    if (!c.serviceCut)
        EXPECT_FALSE(service.isLive(login.value().session.refreshToken));
}

// The last case shows which failure is reported: store and service both fail, and the message
// carries the store's text about the locked keyring. With only the service cut, the text after the
// prefix is left open.
INSTANTIATE_TEST_SUITE_P(
    Steps, SignOut,
    testing::Values(SignOutCase{"EverythingAnswers", true, true, false, std::nullopt},
                    SignOutCase{"AStoreThatCannotDeleteIsOverwritten", false, true, false, std::nullopt},
                    SignOutCase{"TheServiceCut", true, true, true,
                                QStringLiteral("Signed out, but this computer could not forget the session: ")},
                    SignOutCase{"TheStoreUnreachableAndTheServiceCut", true, false, true,
                                QStringLiteral("Signed out, but this computer could not forget the session: the "
                                               "keyring is locked")}),
    [](const testing::TestParamInfo<SignOutCase>& info) { return std::string(info.param.name); });
