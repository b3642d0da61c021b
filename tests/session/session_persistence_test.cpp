/*
 * Checks when a stored sign-in survives a restart, and which preferences go with it. Most tests
 * save a user on a scratch device, record a background time, move the fake clock and then ask
 * checkAndClearIfTerminated() or read the preferences. The remember choice decides first, then the
 * age of the background time against 60 seconds. The last test triggers the same recording from a
 * real window through AppLifecycle.
 */
#include "session_fixture.h"

#include "core/session/app_lifecycle.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

using Keys = SessionPersistenceService;

// One start after a time away. The optionals tell an unset preference from a stated one: an empty
// remember leaves the key unwritten, and an empty awayFor means markAppBackgrounded() is not
// called.
struct BackgroundCase {
    const char* name;
    std::optional<bool> remember;                  // none: never stated
    std::optional<std::chrono::seconds> awayFor;   // none: no background time recorded
    bool dropped;
    const char* message;
};

class BackgroundRuleTest : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundRuleTest, ANotRememberedSessionIsDroppedOnlyAfterAMinuteInTheBackground)
{
    const BackgroundCase& c = GetParam();
    test::SessionDevice device;
    device.persistence.saveUserId(QStringLiteral("u1"));
    device.persistence.saveIsAdmin(true);
    device.persistence.saveSiteId(QStringLiteral("s1"));
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveRegisterId(QStringLiteral("r1"));
    if (c.remember)
        device.persistence.setRememberSession(*c.remember);
    if (c.awayFor) {
        // The mark comes before the advance, since the age runs from the mark to the clock's
        // present time; the other way round it would be 0.
        device.persistence.markAppBackgrounded();
        device.clock.advance(*c.awayFor);
    }

    // Read back through a second instance, as the next start does.
    DevicePreferences reopened(device.folder.filePath(QStringLiteral("prefs.ini")));
    SessionPersistenceService next(reopened, device.logger, device.clock);
    EXPECT_EQ(next.checkAndClearIfTerminated(), c.dropped);
    EXPECT_EQ(next.getUserId().has_value(), !c.dropped);
    EXPECT_EQ(next.getSiteId().has_value(), !c.dropped);
    EXPECT_EQ(next.getRegisterId().has_value(), !c.dropped);
    // The background time stays only where one was recorded and the session was kept.
    EXPECT_EQ(reopened.contains(Keys::lastBackgroundKey), !c.dropped && c.awayFor.has_value());
    // The choice to stay signed in outlives the session it was made for.
    EXPECT_EQ(next.getRememberSession(), c.remember.value_or(true));
    ASSERT_TRUE(device.logged(QString::fromLatin1(c.message))) << c.message;
}

// 59 and 60 seconds pin the edge: an age of 60 has already expired. With the choice refused and no
// background time there is no age to measure, so the session goes at once. An unstated choice
// counts as remembered, so even an hour away keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundRuleTest,
    ::testing::Values(
        BackgroundCase{"NeverStatedIsRemembered", std::nullopt, 3600s, false, "Kept session, left to the sign-in service"},
        BackgroundCase{"Remembered", true, 3600s, false, "Kept session, left to the sign-in service"},
        BackgroundCase{"Away59Seconds", false, 59s, false, "Non-remembered session in grace window"},
        BackgroundCase{"Away60Seconds", false, 60s, true, "Non-remembered session expired"},
        BackgroundCase{"NoBackgroundTime", false, std::nullopt, true,
                       "Non-remembered session missing background timestamp, clearing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionPersistenceTest, TheGraceWindowLogsTheWholeSecondsAndAClockSetBackKeepsTheSession)
{
    test::SessionDevice device;
    device.persistence.saveUserId(QStringLiteral("u1"));
    device.persistence.setRememberSession(false);
    device.persistence.markAppBackgrounded();
    // One millisecond short of the limit. The logged age is cut to whole seconds, 59 and not a
    // rounded 60.
    device.clock.advance(59'999ms);
    EXPECT_FALSE(device.persistence.checkAndClearIfTerminated());
    const auto entry = device.logged(QStringLiteral("Non-remembered session in grace window"));
    ASSERT_TRUE(entry && entry->data);
    EXPECT_EQ(entry->data->value("ageSeconds").toInteger(), 59);
    EXPECT_EQ(entry->data->value("timeoutSeconds").toInteger(), 60);

    // Ten minutes back puts the clock about 540 seconds before the mark, so the age is negative.
    // That counts as within the window, not as expired.
    device.clock.setNow(device.clock.now().addSecs(-600));
    EXPECT_FALSE(device.persistence.checkAndClearIfTerminated());
    EXPECT_EQ(device.persistence.getUserId(), QStringLiteral("u1"));
}

TEST(SessionPersistenceTest, ForgettingTheUserKeepsTheSiteAndTheBackgroundTimeNeedsAUser)
{
    test::SessionDevice device;
    device.persistence.markAppBackgrounded();
    EXPECT_FALSE(device.preferences.contains(Keys::lastBackgroundKey));
    EXPECT_FALSE(device.logged(QStringLiteral("Background timestamp saved")));

    device.persistence.saveUserId(QStringLiteral("u1"));
    device.persistence.saveIsAdmin(true);
    device.persistence.saveSiteId(QStringLiteral("s1"));
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveRegisterId(QStringLiteral("r1"));
    // A user is saved but no background time yet, so the seed writes the current time, in
    // milliseconds.
    device.persistence.seedBackgroundTimestampIfMissing();
    EXPECT_EQ(device.preferences.getInt(Keys::lastBackgroundKey), device.clock.nowMicros() / 1000);

    device.persistence.saveUserId(std::nullopt);
    EXPECT_FALSE(device.preferences.contains(Keys::userIdKey));
    EXPECT_FALSE(device.preferences.contains(Keys::isAdminKey));
    EXPECT_FALSE(device.preferences.contains(Keys::lastBackgroundKey));
    EXPECT_EQ(device.persistence.getSiteId(), QStringLiteral("s1"));
    EXPECT_EQ(device.persistence.getAccountId(), QStringLiteral("a1"));
    EXPECT_EQ(device.persistence.getRegisterId(), QStringLiteral("r1"));
}

TEST(SessionPersistenceTest, APreferenceOfAnotherKindFailsTheRead)
{
    test::SessionDevice device;
    // The key holds text where a bool is expected; the read throws and does not fall back to the
    // default of true.
    device.preferences.setString(Keys::rememberMeKey, QStringLiteral("maybe"));
    EXPECT_THROW(device.persistence.getRememberSession(), PreferenceTypeException);
}

TEST(SessionPersistenceTest, MinimisingOrClosingTheWindowRecordsTheBackgroundTime)
{
    test::SessionDevice device;
    device.persistence.saveUserId(QStringLiteral("u1"));
    AppLifecycle lifecycle;
    QWidget window;
    lifecycle.watch(&window);
    device.persistence.startObserving(lifecycle);
    EXPECT_TRUE(device.logged(QStringLiteral("Lifecycle listener started")));

    window.show();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(lifecycle.state(), LifecycleState::paused);
    const qint64 minimisedAt = device.clock.nowMicros() / 1000;
    EXPECT_EQ(device.preferences.getInt(Keys::lastBackgroundKey), minimisedAt);

    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(lifecycle.state(), LifecycleState::resumed);
    // Moves the clock so that the close leaves a stamp 5000 ms after the minimise; at the same
    // time of day, a missing second write would go unnoticed.
    device.clock.advance(5s);
    // The exit is answered at once: the window closes.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(device.preferences.getInt(Keys::lastBackgroundKey), minimisedAt + 5000);
}

}  // namespace
