/*
 * Checks the draft store of the register close form, both through the service's answers and
 * through the JSON it leaves in the device preferences. The fixture overrides only the preferences
 * provider, so the service itself is exercised over storage that the tests can also write
 * directly. The last test leaves that override out and expects the read to throw.
 */
#include "run_task.h"
#include "session/session_fixture.h"

#include "base/di/provider_container.h"
#include "exceptions/provider_not_overridden_exception.h"
#include "features/settings/services/register_close_cache_service.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

class RegisterCloseCacheTest : public ::testing::Test {
protected:
    test::SessionDevice device;
    // Points into device, which must stay declared first: members are destroyed in reverse order,
    // so the container goes before the preferences it uses.
    ProviderContainer container{{devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences))}};
    RegisterCloseCacheService& drafts() { return container.read(registerCloseCacheServiceProvider); }
};

TEST_F(RegisterCloseCacheTest, ADraftIsKeptPerRegisterUntilCleared)
{
    drafts().saveCash("R1", "412.50");
    drafts().saveFloat("R1", "200");
    drafts().savePetty("R1", "");
    drafts().saveCard("R1", "88");
    drafts().saveFees("R1", "1.2");
    drafts().saveNote("R1", "short 20c");
    drafts().saveCashCounts("R1", {{100, 2}, {0.5, 3}});
    EXPECT_EQ(drafts().getCash("R1"), QStringLiteral("412.50"));
    // An empty text that was saved comes back as an empty string; nullopt is kept for a field with
    // no draft.
    EXPECT_EQ(drafts().getPetty("R1"), QString());
    EXPECT_EQ(drafts().getNote("R1"), QStringLiteral("short 20c"));
    EXPECT_EQ(drafts().getCashCounts("R1"), (CashCounts{{100, 2}, {0.5, 3}}));
    EXPECT_EQ(device.preferences.getString("register_close_cache_R1_cash_counts"), QStringLiteral("{\"100.0\":2,\"0.5\":3}"));
    EXPECT_EQ(drafts().getCash("R2"), std::nullopt);
    EXPECT_FALSE(drafts().hasCachedData("R2"));

    drafts().clearCache("R1");
    EXPECT_FALSE(drafts().hasCachedData("R1"));
    for (const auto& value : {drafts().getCash("R1"), drafts().getFloat("R1"), drafts().getPetty("R1"),
                              drafts().getCard("R1"), drafts().getFees("R1"), drafts().getNote("R1")})
        EXPECT_EQ(value, std::nullopt);
    EXPECT_TRUE(drafts().getCashCounts("R1").isEmpty());
}

TEST_F(RegisterCloseCacheTest, AnEmptyNoteAloneCountsAsADraft)
{
    drafts().saveNote("R1", "");
    EXPECT_TRUE(drafts().hasCachedData("R1"));
}

TEST_F(RegisterCloseCacheTest, CountsThatCannotBeReadGiveNone)
{
    drafts().saveCashCounts("R1", {{20, 1}, {0.2, 4}});
    EXPECT_EQ(device.preferences.getString("register_close_cache_R1_cash_counts"), QStringLiteral("{\"20.0\":1,\"0.2\":4}"));
    // Each text breaks another rule: a fractional count, no JSON, an array for an object, a key
    // that is no number, a count held as a string.
    for (const char* stored : {"{\"100.0\":2.5}", "not json", "[1,2]", "{\"ten\":1}", "{\"10.0\":\"1\"}"}) {
        SCOPED_TRACE(stored);
        device.preferences.setString("register_close_cache_R1_cash_counts", QString::fromUtf8(stored));
        EXPECT_TRUE(drafts().getCashCounts("R1").isEmpty());
    }
}

TEST(RegisterCloseCacheWithoutPreferences, FailsAsThePreferencesDo)
{
    ProviderContainer bare;
    EXPECT_THROW(bare.read(registerCloseCacheServiceProvider), ProviderNotOverriddenException);
}

}  // namespace
