#include "session_fixture.h"
#include "signed_in_session.h"

#include "core/auth_providers.h"
#include "core/current_session.h"
#include "core/di/provider_container.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

using Keys = SessionPersistenceService;

class CurrentSessionTest : public ::testing::Test {
protected:
    test::SessionDevice device;

    std::unique_ptr<ProviderContainer> open()
    {
        auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sessionPersistenceServiceProvider.overrideWithValue(test::lent(&device.persistence))});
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
    EXPECT_EQ(device.persistence.getAccountId(), QStringLiteral("a1"));

    // Signing out clears the site, then its account, in cascade.
    container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r2"));
    container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(container->read(currentSiteIdProvider), std::nullopt);
    EXPECT_EQ(container->read(currentSiteAccountIdProvider), std::nullopt);
    EXPECT_EQ(container->read(currentRegisterIdProvider), std::nullopt);
    for (const QString& key : {Keys::userIdKey, Keys::siteIdKey, Keys::accountIdKey, Keys::registerIdKey})
        EXPECT_FALSE(device.preferences.contains(key)) << key.toStdString();
}

TEST_F(CurrentSessionTest, TheOperatorFlagComesFromTheSignedInSessionNeverFromThePreference)
{
    // Someone edited the preferences file to make themselves an operator.
    device.persistence.saveIsAdmin(true);
    test::SignedInSession session;
    session.signIn();
    registerCredentialProvider(&session.provider);
    {
        auto container = open();
        EXPECT_FALSE(container->read(currentUserIsAdminProvider));
        container->read(currentUserIsAdminProvider.notifier()).set(true);
        EXPECT_TRUE(device.persistence.getIsAdmin());   // written as a mirror
    }
    {
        auto container = open();
        EXPECT_FALSE(container->read(currentUserIsAdminProvider));
    }
    registerCredentialProvider(nullptr);
}

TEST(CurrentSessionWithoutPersistenceTest, StatesStartEmptyWhenNoDeviceStoreIsBound)
{
    ProviderContainer container;
    EXPECT_EQ(container.read(currentUserIdProvider), std::nullopt);
    EXPECT_EQ(container.read(currentSiteIdProvider), std::nullopt);
    EXPECT_FALSE(container.read(currentUserIsAdminProvider));
}

}  // namespace
