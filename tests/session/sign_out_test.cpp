#include "session_fixture.h"
#include "fake_sign_in_service.h"
#include "run_task.h"

#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/secure_session_storage.h"
#include "core/session/current_session.h"
#include "features/auth/services/authentication_service.h"
#include "utils/logging_providers.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// A credential store that answers reads and writes but cannot delete.
class UndeletableStorage : public MemorySessionStorage {
public:
    QCoro::Task<void> remove() override
    {
        throw std::runtime_error("secure storage: the keyring went away");
        co_return;
    }
};

}  // namespace

TEST(SignOut, AStepThatFailsIsLoggedAndEveryLaterStepStillRuns)
{
    test::SessionDevice device;
    test::FakeClock clock;
    test::FakeSignInService service{clock};
    const QString userId = service.addUser("sam@harbourcafe.nz", "Kereru-Flat-White-81");
    AuthApiClient api(service.baseAddress());
    UndeletableStorage storage;
    AwsCredentialProvider provider(api, storage, clock);
    const auto login = test::runTask(api.login("sam@harbourcafe.nz", "Kereru-Flat-White-81", true));
    ASSERT_TRUE(login.isOk());
    test::runTask(provider.seed(login.value().session));

    ProviderContainer container({awsCredentialProviderProvider.overrideWithValue(test::lent(&provider)),
                                 devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)),
                                 sessionPersistenceServiceProvider.overrideWithValue(test::lent(&device.persistence)),
                                 debugLoggerProvider.overrideWithValue(test::lent(&device.logger))});
    device.persistence.saveUserId(userId);
    device.persistence.saveSiteId(QStringLiteral("site-1"));
    container.read(currentUserIdProvider.notifier()).set(userId);
    container.read(currentUserIsAdminProvider.notifier()).set(true);

    test::runTask(AuthenticationService(container).signOut());

    EXPECT_FALSE(provider.session().has_value());
    EXPECT_FALSE(device.persistence.getUserId().has_value());
    EXPECT_FALSE(device.persistence.getSiteId().has_value());
    EXPECT_FALSE(container.read(currentUserIdProvider).has_value());
    EXPECT_FALSE(container.read(currentUserIsAdminProvider));
    const auto failure = device.logged(QStringLiteral("secure storage: the keyring went away"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->tag, QStringLiteral("AppError"));
    // The service still hears that the session ended.
    EXPECT_TRUE(test::waitUntil([&] { return service.callsTo("/auth/logout") == 1; }));
    EXPECT_FALSE(service.isLive(login.value().session.refreshToken));
}
