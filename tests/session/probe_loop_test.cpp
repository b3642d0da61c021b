/*
 * Checks when the loop probes the connection, on a fake clock that the tests advance by hand. The
 * fixture puts the clock, a probe with a set answer and a wake counter into a container and starts
 * the loop, which makes one probe straight away. The tests then switch the answer, report a
 * failure or change the lifecycle state, advance the clock and read the counters.
 */
#include "fake_clock.h"
#include "session_fixture.h"

#include "app/probe_loop.h"
#include "core/session/app_inactive_service.h"
#include "core/session/app_lifecycle.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/connectivity/connectivity_probe.h"
#include "core/sync/sync_wake.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

class ScriptedProbe : public ConnectivityProbe {
public:
    QCoro::Task<bool> probe(std::optional<QString>) const override
    {
        ++probes;
        co_return answer;
    }
    // Mutable because probe() is const yet has to count its calls.
    mutable int probes = 0;
    bool answer = true;
};

class ProbeLoopTest : public ::testing::Test {
protected:
    // The members passed here are declared before container, so they exist when it is built. The
    // empty deleter keeps the shared pointer from deleting clock, which is a member of the
    // fixture.
    ProbeLoopTest()
        : container({clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
                     connectivityProbeProvider.overrideWithValue(probe),
                     syncWakeProvider.overrideWithValue(std::static_pointer_cast<SyncWake>(wake))})
    {
        loop.start();
    }

    ConnectivityNotifier& connectivity() { return container.read(connectivityServiceProvider.notifier()); }
    int probes() const { return probe->probes; }

    test::FakeClock clock;
    std::shared_ptr<ScriptedProbe> probe = std::make_shared<ScriptedProbe>();
    std::shared_ptr<test::CountingWake> wake = std::make_shared<test::CountingWake>();
    ProviderContainer container;
    AppLifecycle lifecycle;
    ProbeLoop loop{container, lifecycle};
};

TEST_F(ProbeLoopTest, GoingOfflineSchedulesTheNextProbeFiveSecondsAheadAtOnce)
{
    EXPECT_EQ(probes(), 1);   // the recheck at start
    clock.advance(11s);
    EXPECT_EQ(probes(), 1);   // the success 11 s ago makes the 30 s cadence
    EXPECT_EQ(clock.pendingTimers(), 1);

    probe->answer = false;
    connectivity().reportFailure();
    clock.advance(4900ms);
    EXPECT_EQ(probes(), 1);
    clock.advance(100ms);
    EXPECT_EQ(probes(), 2);
    clock.advance(5s);
    EXPECT_EQ(probes(), 3);
    EXPECT_EQ(clock.pendingTimers(), 1);   // never more than one probe timer

    // Back online: the sync is woken at once.
    probe->answer = true;
    clock.advance(5s);
    EXPECT_TRUE(container.read(isOnlineProvider));
    EXPECT_EQ(wake->wakes, 1);
}

TEST_F(ProbeLoopTest, AHiddenWindowOrAnIdleTillMakesNoProbeUntilItIsBackInUse)
{
    probe->answer = false;
    connectivity().reportFailure();

    lifecycle.hide();
    lifecycle.pause();
    // At the five-second offline cadence these 60 seconds would hold twelve probes, so an
    // unchanged count shows that the loop stood still.
    clock.advance(60s);
    EXPECT_EQ(probes(), 1);
    lifecycle.resume();
    EXPECT_EQ(probes(), 2);   // at once on return

    container.read(appIsInactiveProvider.notifier()).set(true);
    clock.advance(60s);
    EXPECT_EQ(probes(), 2);
    container.read(appIsInactiveProvider.notifier()).set(false);
    EXPECT_EQ(probes(), 3);
    // The answer is still false, so the offline cadence resumes from the probe just made.
    clock.advance(5s);
    EXPECT_EQ(probes(), 4);
    EXPECT_EQ(clock.pendingTimers(), 1);
}

}  // namespace
