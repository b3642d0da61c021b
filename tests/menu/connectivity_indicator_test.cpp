/*
 * Tests the rules and texts behind the connectivity display without any widget. The functions are
 * handed the state, the pending changes and the current time, so the tests choose the time
 * themselves, mostly with a fake clock or one fixed instant. ConnectivityIndicator::of gives the
 * look, the tooltip, the badge and the time until its next change, while ConnectivityDetails
 * writes the lines of the panel. PendingSync feeds both, but the badge depends on a change's age
 * and the panel's count does not.
 */
#include "core/connectivity/connectivity_details.h"
#include "core/connectivity/connectivity_indicator.h"

#include "fake_clock.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;
using Look = ConnectivityIndicator::Look;

class Indicator : public testing::Test {
protected:
    test::FakeClock clock;

    ConnectivityState offlineFrom(const QDateTime& since) { return {.online = false, .offlineSince = since}; }

    // Counts the changes one by one as if made age seconds ago. Whether each is stale is settled
    // against the time of counting, so moving the clock later does not alter the result.
    PendingSync changes(int count, const QString& type, std::chrono::seconds age)
    {
        PendingSync pending;
        for (int i = 0; i < count; ++i)
            pending.count(type, clock.now().addSecs(-age.count()), clock.now());
        return pending;
    }
};

// At 3 s into the spell, changesIn is 10 - 3 = 7 s, which tells the caller when to ask again. Once
// offline is shown no further change is due, so it is empty.
TEST_F(Indicator, AFreshOfflineSpellChecksFirstAndTurnsOfflineTenSecondsInWithNoNewEvent)
{
    const ConnectivityState state = offlineFrom(clock.now());
    clock.advance(3s);
    ConnectivityIndicator shown = ConnectivityIndicator::of(state, {}, clock.now());
    EXPECT_EQ(shown.look, Look::checking);
    EXPECT_EQ(shown.tooltip, "Checking connection…");
    EXPECT_EQ(shown.changesIn, std::chrono::milliseconds(7s));

    clock.advance(7s);
    shown = ConnectivityIndicator::of(state, {}, clock.now());
    EXPECT_EQ(shown.look, Look::offline);
    EXPECT_EQ(shown.tooltip, "Offline");
    EXPECT_EQ(shown.changesIn, std::nullopt);
}

// A default state counts as online, and with nothing pending there is neither a badge nor a later
// change to wait for.
TEST_F(Indicator, OnlineShowsTheDotWithoutATimer)
{
    const ConnectivityIndicator shown = ConnectivityIndicator::of({}, {}, clock.now());
    EXPECT_EQ(shown.look, Look::online);
    EXPECT_EQ(shown.tooltip, "Online");
    EXPECT_EQ(shown.badge, std::nullopt);
    EXPECT_EQ(shown.changesIn, std::nullopt);
}

// The badge stops at two digits, so 99 is written out and 100 becomes "99+", but the tooltip keeps
// the full 150. The changes are 25 s old when counted, past the 20 s they need to count as
// waiting.
TEST_F(Indicator, ManyStaleChangesReadNinetyNinePlus)
{
    const PendingSync pending = changes(150, "product", 25s);
    const QDateTime since = clock.now();
    clock.advance(30s);
    const ConnectivityIndicator shown = ConnectivityIndicator::of(offlineFrom(since), pending, clock.now());
    EXPECT_EQ(shown.badge, "99+");
    EXPECT_EQ(shown.tooltip, "Offline • 150 waiting to sync");
    EXPECT_EQ(ConnectivityIndicator::of({}, changes(99, "cart", 20s), clock.now()).badge, "99");
    EXPECT_EQ(ConnectivityIndicator::of({}, changes(100, "cart", 20s), clock.now()).badge, "99+");
}

// The limit includes 20 s itself: of the two cart changes, the one at 19.999 s is too young and
// the one at 20 s is stale. "cart" counts as an order and "staffTime" as other, where 5 s is young
// and 600 s is stale. The badge adds one stale change of each kind, giving 2.
TEST_F(Indicator, OnlyChangesTwentySecondsOldCountAsWaiting)
{
    PendingSync pending;
    pending.count("cart", clock.now().addMSecs(-19'999), clock.now());
    pending.count("cart", clock.now().addSecs(-20), clock.now());
    pending.count("staffTime", clock.now().addSecs(-5), clock.now());
    pending.count("staffTime", clock.now().addSecs(-600), clock.now());
    EXPECT_EQ(pending, (PendingSync{.otherCount = 2, .orderCount = 2, .staleOtherCount = 1, .staleOrderCount = 1}));
    const ConnectivityIndicator shown = ConnectivityIndicator::of({}, pending, clock.now());
    EXPECT_EQ(shown.badge, "2");
    EXPECT_EQ(shown.tooltip, "Online • 2 waiting to sync");
}

// The badge keeps quiet about a change that will probably be sent within seconds, while the panel
// lists it at once.
TEST_F(Indicator, AYoungChangeShowsNoBadgeButThePanelCountsIt)
{
    const PendingSync pending = changes(1, "cart", 5s);
    EXPECT_EQ(ConnectivityIndicator::of({}, pending, clock.now()).badge, std::nullopt);
    EXPECT_EQ(ConnectivityDetails::pendingLines(pending, true),
              (QStringList{"1 change waiting to sync.", "  • 1 order change"}));
}

// The total is 3 + 2 = 5, with orders named before other changes and a kind with no changes left
// out. The flag says whether the device is online; false adds the remark about the wait.
TEST(ConnectivityPanel, PendingLinesNameBothKindsAndTheOfflineWait)
{
    const PendingSync pending{.otherCount = 3, .orderCount = 2};
    EXPECT_EQ(ConnectivityDetails::pendingLines(pending, false),
              (QStringList{"5 changes waiting to sync (will sync when back online).", "  • 2 order changes",
                           "  • 3 other changes"}));
    EXPECT_EQ(ConnectivityDetails::pendingLines({}, true), QStringList{"Everything is synced."});
}

// An unreadable record has no age test: it shows in the badge at once and adds to the total, as in
// 1 + 2 = 3. The wording switches between "is kept" and "are kept" with the number.
TEST(ConnectivityPanel, RecordsThatCouldNotBeReadCountAsPendingAndWaitingAndAreNamed)
{
    PendingSync pending{.unreadableCount = 1};
    EXPECT_EQ(ConnectivityDetails::pendingLines(pending, true),
              (QStringList{"1 change waiting to sync.", "  • 1 change could not be read and is kept on this device"}));
    EXPECT_EQ(ConnectivityIndicator::of({}, pending, QDateTime::currentDateTimeUtc()).badge, "1");
    pending = {.otherCount = 1, .unreadableCount = 2};
    EXPECT_EQ(ConnectivityDetails::pendingLines(pending, true),
              (QStringList{"3 changes waiting to sync.", "  • 1 other change",
                           "  • 2 changes could not be read and are kept on this device"}));
}

// Times are cut down to one whole unit, never rounded up: 3599 s is "59m ago" and 49 hours is "2d
// ago". Under 10 s reads "just now", and so does a time in the future, such as one 30 s ahead.
// shortDuration keeps two units once it reaches hours, so 75 minutes is "1h 15m".
TEST(ConnectivityPanel, RelativeTimesAndShortDurations)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    struct Case {
        qint64 secondsAgo;
        const char* text;
    };
    for (const Case& c : {Case{0, "just now"}, Case{9, "just now"}, Case{10, "10s ago"}, Case{59, "59s ago"},
                          Case{60, "1m ago"}, Case{3599, "59m ago"}, Case{3600, "1h ago"},
                          Case{23 * 3600 + 3599, "23h ago"}, Case{24 * 3600, "1d ago"}, Case{49 * 3600, "2d ago"},
                          Case{-30, "just now"}})
        EXPECT_EQ(ConnectivityDetails::relative(now.addSecs(-c.secondsAgo), now), c.text) << c.secondsAgo;
    EXPECT_EQ(ConnectivityDetails::shortDuration(45s), "45s");
    EXPECT_EQ(ConnectivityDetails::shortDuration(12min), "12m");
    EXPECT_EQ(ConnectivityDetails::shortDuration(75min), "1h 15m");
}

// With no expiry time the line says there is no credential. Otherwise the expiry is given as a
// distance from now, 75 * 60 s ahead being "1h 15m", and the refresh parts are added only when
// their times are set. A failure 30 s ago is named after a refresh 2 minutes ago, since it is the
// newer of the two.
TEST(ConnectivityPanel, CredentialLine)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    EXPECT_EQ(ConnectivityDetails::credentialLine({}, now), "Credential: none (not signed in)");
    EXPECT_EQ(ConnectivityDetails::credentialLine({.expiresAt = now.addSecs(-180)}, now), "Credential: expired 3m ago");
    EXPECT_EQ(ConnectivityDetails::credentialLine({.expiresAt = now.addSecs(75 * 60)}, now),
              "Credential: expires in 1h 15m");
    EXPECT_EQ(ConnectivityDetails::credentialLine(
                  {.expiresAt = now.addSecs(600), .lastRefresh = now.addSecs(-120), .lastFailedRefresh = now.addSecs(-30)},
                  now),
              "Credential: expires in 10m • refreshed 2m ago • last refresh failed 30s ago");
    // A failure older than the last success is over.
    EXPECT_EQ(ConnectivityDetails::credentialLine(
                  {.expiresAt = now.addSecs(600), .lastRefresh = now.addSecs(-30), .lastFailedRefresh = now.addSecs(-120)},
                  now),
              "Credential: expires in 10m • refreshed 30s ago");
}

// With no success recorded, the last reachable time depends on the state: online reads "just now"
// and offline reads "not yet". A recorded success 300 s back gives "5m ago".
TEST(ConnectivityPanel, TitleLastReachableAndShortErrors)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    EXPECT_EQ(ConnectivityDetails::title({}), "Online");
    EXPECT_EQ(ConnectivityDetails::title({.online = false, .offlineSince = now}), "Offline");
    EXPECT_EQ(ConnectivityDetails::lastReachable({}, now), "Last reachable: just now");
    EXPECT_EQ(ConnectivityDetails::lastReachable({.online = false, .offlineSince = now}, now),
              "Last reachable: not yet");
    EXPECT_EQ(ConnectivityDetails::lastReachable({.online = false, .lastSuccessAt = now.addSecs(-300), .offlineSince = now},
                                                 now),
              "Last reachable: 5m ago");
    // An error is cut after 120 characters and gets an ellipsis, 121 in all; one of exactly 120 is
    // left whole.
    const QString long300(300, u'x');
    EXPECT_EQ(ConnectivityDetails::shortError(long300), QString(120, u'x') + "…");
    EXPECT_EQ(ConnectivityDetails::shortError(QString(120, u'y')), QString(120, u'y'));
}

}  // namespace
}  // namespace brelvo
