/*
 * Checks how the session's states (user, site, site account, register, operator flag) load from
 * the device, are written back, and fall together when one of them is cleared. Values are seeded
 * in the device's persistence before a container is opened, because the states take their first
 * value from it; they are then changed through the notifiers and checked both in the container and
 * in the stored keys. The current user's record is tested apart: it comes from the signed-in
 * session when the ids match, otherwise from a table read that is repeated after an outage.
 */
#include "session_fixture.h"
#include "signed_in_session.h"

#include "core/session/auth_providers.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/session/site_session.h"
#include "base/di/provider_container.h"
#include "features/auth/data/users_repository.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

using Keys = SessionPersistenceService;

class CurrentSessionTest : public ::testing::Test {
protected:
    test::SessionDevice device;

    // Containers borrow the fixture's device, so a test can open a second one over the same stored
    // values, as a restart would. With no credentials given, awsCredentialProviderProvider keeps
    // its default.
    std::unique_ptr<ProviderContainer> open(AwsCredentialProvider* credentials = nullptr)
    {
        std::vector<Override> overrides{sessionPersistenceServiceProvider.overrideWithValue(test::lent(&device.persistence))};
        if (credentials)
            overrides.push_back(awsCredentialProviderProvider.overrideWithValue(test::lent(credentials)));
        auto container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Read for its effect, the result being dropped: the bookkeeping must be in place before a
        // test changes a state.
        container->read(sessionBookkeepingProvider);
        return container;
    }
};

TEST_F(CurrentSessionTest, TheStatesStartFromTheDeviceAndEveryChangeIsWrittenBack)
{
    device.persistence.saveUserId(QStringLiteral("u1"));
    device.persistence.saveSiteId(QStringLiteral("s1"));
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveRegisterId(QStringLiteral("r1"));
    auto container = open();
    EXPECT_EQ(container->read(currentUserIdProvider), QStringLiteral("u1"));
    EXPECT_EQ(container->read(currentSiteIdProvider), QStringLiteral("s1"));
    EXPECT_EQ(container->read(currentSiteAccountIdProvider), QStringLiteral("a1"));
    EXPECT_EQ(container->read(currentRegisterIdProvider), QStringLiteral("r1"));

    // The same site again keeps the register; another site forgets it.
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    EXPECT_EQ(device.persistence.getRegisterId(), QStringLiteral("r1"));
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    EXPECT_EQ(device.persistence.getSiteId(), QStringLiteral("s2"));
    EXPECT_EQ(container->read(currentRegisterIdProvider), std::nullopt);
    EXPECT_FALSE(device.preferences.contains(Keys::registerIdKey));
    // A bare change of site id leaves the account alone; openSite() is what moves both.
    EXPECT_EQ(device.persistence.getAccountId(), QStringLiteral("a1"));

    // Signing out clears the site, then its account, in cascade.
    container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r2"));
    // Only the user is cleared by hand; site, account and register have to follow from it.
    container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(container->read(currentSiteIdProvider), std::nullopt);
    EXPECT_EQ(container->read(currentSiteAccountIdProvider), std::nullopt);
    EXPECT_EQ(container->read(currentRegisterIdProvider), std::nullopt);
    // The keys must be gone altogether: contains() would still be true for a key holding an empty
    // value.
    for (const QString& key : {Keys::userIdKey, Keys::siteIdKey, Keys::accountIdKey, Keys::registerIdKey})
        EXPECT_FALSE(device.preferences.contains(key)) << key.toStdString();
}

TEST_F(CurrentSessionTest, OpeningASiteSetsItsAccountFirstAndLeavingItClearsAccountAndRegister)
{
    auto container = open();
    container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
    // Keeps what a listener sees at the moment the site changes, since the final values alone
    // could not show which of the two was set first.
    std::optional<QString> accountWhenSiteArrived;
    auto heard = container->listen(currentSiteIdProvider, [&](const std::optional<QString>& siteId) {
        if (siteId)
            accountWhenSiteArrived = container->read(currentSiteAccountIdProvider);
    });
    SiteSession& session = container->read(siteSessionProvider);

    session.openSite(QStringLiteral("a1"), QStringLiteral("s1"));
    // Were the site set before its account, the listener would have read no account here.
    EXPECT_EQ(accountWhenSiteArrived, QStringLiteral("a1"));
    EXPECT_EQ(device.persistence.getSiteId(), QStringLiteral("s1"));
    EXPECT_EQ(device.persistence.getAccountId(), QStringLiteral("a1"));
    container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r1"));

    // Another site of another account: the register of the first is forgotten.
    session.openSite(QStringLiteral("a2"), QStringLiteral("s2"));
    EXPECT_EQ(accountWhenSiteArrived, QStringLiteral("a2"));
    EXPECT_EQ(container->read(currentRegisterIdProvider), std::nullopt);

    container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r2"));
    session.leaveSite();
    EXPECT_EQ(container->read(currentSiteIdProvider), std::nullopt);
    EXPECT_EQ(container->read(currentSiteAccountIdProvider), std::nullopt);
    EXPECT_EQ(container->read(currentRegisterIdProvider), std::nullopt);
    EXPECT_EQ(container->read(currentUserIdProvider), QStringLiteral("u1"));   // still signed in
    for (const QString& key : {Keys::siteIdKey, Keys::accountIdKey, Keys::registerIdKey})
        EXPECT_FALSE(device.preferences.contains(key)) << key.toStdString();
}

TEST_F(CurrentSessionTest, TheOperatorFlagComesFromTheSignedInSessionNeverFromThePreference)
{
    // Someone edited the preferences file to make themselves an operator.
    device.persistence.saveIsAdmin(true);
    test::SignedInSession session;
    session.signIn();
    {
        auto container = open(&session.provider);
        // The store says true and the session does not, and the session wins.
        EXPECT_FALSE(container->read(currentUserIsAdminProvider));
        container->read(currentUserIsAdminProvider.notifier()).set(true);
        EXPECT_TRUE(device.persistence.getIsAdmin());   // written as a mirror
    }
    {
        // A second container over the same store, which now holds the true written above, still
        // starts from the session.
        auto container = open(&session.provider);
        EXPECT_FALSE(container->read(currentUserIsAdminProvider));
    }
}

// The documents of a double that answers every lookup itself.
DecimalDocumentClient& unreadDocuments()
{
    // Built on a null client, so it only fills the base class's constructor argument;
    // CountingUsers overrides the lookup its test uses. Being static, it outlives each double that
    // refers to it.
    static DecimalDocumentClient documents(nullptr);
    return documents;
}

// A users table that fails until told otherwise, counting its reads.
class CountingUsers : public UsersRepository {
public:
    CountingUsers() : UsersRepository(unreadDocuments(), {}) {}

    // Counts before it can fail, so a failed read is a read too. The co_return makes the body a
    // coroutine, and the exception therefore reaches whoever awaits the task, not the caller of
    // the function.
    QCoro::Task<std::optional<AppUser>> getUserById(QString userId) const override
    {
        ++reads;
        if (failing)
            throw std::runtime_error("Connection refused");
        AppUser user;
        user.id = userId;
        co_return user;
    }
    mutable int reads = 0;
    bool failing = true;
};

TEST_F(CurrentSessionTest, TheUserComesFromTheSessionOrFromATableReadTriedAgainWhenBackOnline)
{
    test::SignedInSession session;
    session.signIn();
    const QString sessionUserId = session.provider.session()->user->value("id").toString();
    auto users = std::make_shared<CountingUsers>();
    ProviderContainer container({sessionPersistenceServiceProvider.overrideWithValue(test::lent(&device.persistence)),
                                 awsCredentialProviderProvider.overrideWithValue(test::lent(&session.provider)),
                                 usersRepositoryProvider.overrideWithValue(users)});
    // Held to the end so the provider stays listened to: after the outage nothing sets the id
    // again, and the second read must come from the provider itself.
    auto kept = container.listen(currentUserProvider, [](const auto&) {});

    container.read(currentUserIdProvider.notifier()).set(sessionUserId);
    ASSERT_TRUE(test::waitUntil([&] { return container.read(currentUserProvider).hasValue(); }));
    EXPECT_EQ(container.read(currentUserProvider).value()->id, sessionUserId);
    EXPECT_EQ(users->reads, 0);   // no network call for the signed-in user

    container.read(currentUserIdProvider.notifier()).set(QStringLiteral("someone-else"));
    ASSERT_TRUE(test::waitUntil([&] { return container.read(currentUserProvider).hasValue(); }));
    // A failed read counts as a value with no user in it, not as an error.
    EXPECT_EQ(container.read(currentUserProvider).value(), std::nullopt);
    EXPECT_EQ(users->reads, 1);

    users->failing = false;
    container.read(connectivityServiceProvider.notifier()).reportFailure();
    container.read(connectivityServiceProvider.notifier()).reportSuccess();
    // hasValue() alone would already be true from the failed read, so the count of 2 is awaited
    // with it.
    ASSERT_TRUE(test::waitUntil([&] { return users->reads == 2 && container.read(currentUserProvider).hasValue(); }));
    EXPECT_EQ(container.read(currentUserProvider).value()->id, QStringLiteral("someone-else"));
}

TEST(CurrentSessionWithoutPersistenceTest, StatesStartEmptyWhenNoDeviceStoreIsBound)
{
    // No overrides at all: with nothing stored to start from, the states are empty and the flag is
    // false.
    ProviderContainer container;
    EXPECT_EQ(container.read(currentUserIdProvider), std::nullopt);
    EXPECT_EQ(container.read(currentSiteIdProvider), std::nullopt);
    EXPECT_FALSE(container.read(currentUserIsAdminProvider));
}

}  // namespace
