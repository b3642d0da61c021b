/*
 * Tests the connectivity dot and its details dialog as real widgets on top of a ProviderContainer.
 * Each test builds the container with a fake clock and, where needed, fixed pending changes, then
 * reports failures or successes, moves the clock and reads what the widget shows. The dialog tests
 * hold an asynchronous step open with a SharedResult, so that they can look at the dialog while
 * work is still running and then let it finish.
 */
#include "common_widgets/connectivity_dot.h"

#include "common_widgets/connectivity_detail_dialog.h"
#include "common_widgets/primary_button.h"
#include "base/async/shared_result.h"
#include "core/connectivity/kept_sends.h"
#include "core/sync/pending_diagnostic.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/sync/pending_sync_provider.h"
#include "fake_clock.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;
using Look = ConnectivityIndicator::Look;

// Counts the same changes in both fields, since the stale ones are part of the total and it is the
// stale ones that make the badge.
PendingSync stale(int count)
{
    return {.otherCount = count, .staleOtherCount = count};
}

// The container starts out empty because the overrides differ between tests. Each test must fill
// it, through build() or directly, before it calls connectivity() or creates a widget.
class Dot : public testing::Test {
protected:
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    std::unique_ptr<ProviderContainer> container;

    // Without an argument, pendingSyncProvider is not overridden.
    void build(std::optional<PendingSync> pending = {})
    {
        std::vector<Override> overrides{clockProvider.overrideWithValue(clock)};
        if (pending)
            overrides.push_back(pendingSyncProvider.overrideWithValue(*pending));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    ConnectivityNotifier& connectivity() { return container->read(connectivityServiceProvider.notifier()); }
};

// Time runs from the failure: 3 s, then 9.999 s, still checking, then exactly 10 s, offline.
// Nothing is reported after the dot is created, so it has to update itself when the time comes.
TEST_F(Dot, ThreeSecondsOfflineChecksAndSevenSecondsLaterShowsTheOfflinePillWithNoNewEvent)
{
    build();
    connectivity().reportFailure();
    clock->advance(3s);
    ConnectivityDot dot(*container);
    EXPECT_EQ(dot.shown().look, Look::checking);
    EXPECT_EQ(dot.toolTip(), "Checking connection…");

    clock->advance(6999ms);
    EXPECT_EQ(dot.shown().look, Look::checking);
    clock->advance(1ms);
    EXPECT_EQ(dot.shown().look, Look::offline);
    EXPECT_EQ(dot.toolTip(), "Offline");
}

// Success arrives at 4 s and the clock then runs on to 14 s, past the point where the pill would
// have appeared, to show that the earlier failure no longer counts.
TEST_F(Dot, BackOnlineBeforeTheTenSecondsKeepsTheDot)
{
    build();
    connectivity().reportFailure();
    ConnectivityDot dot(*container);
    clock->advance(4s);
    connectivity().reportSuccess();
    clock->advance(10s);
    EXPECT_EQ(dot.shown().look, Look::online);
    EXPECT_EQ(dot.toolTip(), "Online");
}

TEST_F(Dot, OneHundredAndFiftyStaleChangesReadNinetyNinePlus)
{
    build(stale(150));
    connectivity().reportFailure();
    clock->advance(12s);
    ConnectivityDot dot(*container);
    EXPECT_EQ(dot.shown().badge, "99+");
    EXPECT_EQ(dot.toolTip(), "Offline • 150 waiting to sync");
    // Nothing lays the dot out in this test, so it gets its preferred size before grab() paints
    // it, which runs the drawing code with the wide badge.
    dot.resize(dot.sizeHint());
    EXPECT_FALSE(dot.grab().isNull());
}

TEST_F(Dot, ATapAsksForTheDetails)
{
    build();
    ConnectivityDot dot(*container);
    int asked = 0;
    QObject::connect(&dot, &ConnectivityDot::detailsRequested, [&] { ++asked; });
    // Only a release is sent, with no press before it. The left button is the one that changed,
    // and no button is still held.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&dot, &release);
    EXPECT_EQ(asked, 1);
}

TEST_F(Dot, TheDetailsNameTheOldestChangeAndRunSyncNowOnceAtATime)
{
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        clockProvider.overrideWithValue(clock), pendingSyncProvider.overrideWithValue(stale(2)),
        oldestPendingDiagnosticProvider.overrideWithValue(QStringLiteral("stockItem / update • tried 2x"))});
    // Keeps the first step waiting until the test sets a value, so the dialog stays in its syncing
    // state for as long as the checks need.
    auto gate = std::make_shared<SharedResult<bool>>();
    int rechecks = 0;
    SyncNowSteps steps{[&rechecks, gate]() -> QCoro::Task<void> {
                           ++rechecks;
                           co_await *gate;
                       },
                       []() -> QCoro::Task<void> { co_return; }, []() -> QCoro::Task<void> { co_return; }, [] {},
                       [] {}};
    ConnectivityDetailDialog details(*container, steps);
    // Lets queued work run before the lines are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(details.lines().contains(QStringLiteral("Oldest: stockItem / update • tried 2x")))
        << details.lines().join(" | ").toStdString();

    auto* syncNow = details.findChild<PrimaryButton*>(QStringLiteral("connectivity-sync-now"));
    ASSERT_NE(syncNow, nullptr);
    syncNow->click();
    // The second click lands while the first run waits at the gate, so it must not start another:
    // rechecks stays at 1.
    syncNow->click();
    EXPECT_TRUE(details.syncing());
    EXPECT_TRUE(syncNow->isLoading());
    EXPECT_EQ(rechecks, 1);
    gate->setValue(true);
    // The run may finish through the event loop, so the test waits for it rather than checking
    // straight away.
    ASSERT_TRUE(test::waitUntil([&] { return !details.syncing(); }));
    EXPECT_FALSE(syncNow->isLoading());
}

TEST_F(Dot, TheDetailsListKeptSendsToSendAgainOnceAtATimeOrDismiss)
{
    QList<KeptSend> kept{{"a", "\"Receipt\" to a@b.nz may not have gone out."}, {"b", "\"Voucher\" to c@d.nz may not have gone out."}};
    auto gate = std::make_shared<SharedResult<bool>>();
    QStringList sentAgain;
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        clockProvider.overrideWithValue(clock), pendingSyncProvider.overrideWithValue(PendingSync{}),
        keptSendsProvider.overrideWithValue(KeptSends{
            .list = [&kept] { return kept; },
            .sendAgain = [&](QString id) -> QCoro::Task<void> {
                // Noted before the wait, so sentAgain lists the sends that were started, not those
                // that finished. The id is taken by value and so remains valid across the
                // co_await.
                sentAgain.append(id);
                co_await *gate;
                // The send leaves the list only once the gate opens, and until then its row has to
                // stay.
                kept.removeIf([&id](const KeptSend& send) { return send.id == id; });
            },
            .dismiss = [&kept](QString id) { kept.removeIf([&id](const KeptSend& send) { return send.id == id; }); }})});
    ConnectivityDetailDialog details(*container, SyncNowSteps{});
    QCoreApplication::processEvents();
    EXPECT_TRUE(details.lines().contains(kept[1].text)) << details.lines().join(" | ").toStdString();
    // Searches again at each use, because the number of rows changes as sends are removed and an
    // index then means another send.
    const auto buttons = [&](const char* name) { return details.findChildren<QPushButton*>(QString::fromLatin1(name)); };
    ASSERT_EQ(buttons("connectivity-kept-send-again").size(), 2);

    buttons("connectivity-kept-send-again")[0]->click();
    // While "a" is being sent, the button of "b" is off too, and click() on a disabled button does
    // nothing, so only "a" is recorded.
    EXPECT_FALSE(buttons("connectivity-kept-send-again")[1]->isEnabled());
    buttons("connectivity-kept-send-again")[1]->click();
    EXPECT_EQ(sentAgain, QStringList{"a"});
    gate->setValue(true);
    ASSERT_TRUE(test::waitUntil([&] { return buttons("connectivity-kept-send-again").size() == 1; }));
    // Index 0 is now "b", which may be sent again once the first send is over.
    EXPECT_TRUE(buttons("connectivity-kept-send-again")[0]->isEnabled());

    buttons("connectivity-kept-dismiss")[0]->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_FALSE(details.lines().join(" ").contains("may not have gone out"));
}

}  // namespace
}  // namespace brelvo
