/*
 * Drives the connectivity notifier inside a provider container, with a fake clock and a scripted
 * probe in place of the real ones. Reported successes and failures change the state at once, while
 * a recheck starts the probe, which stays suspended until the test advances the clock. The test
 * and the container share that clock and probe, so a test can choose the answer, move time and
 * count the calls.
 */
#include "fake_clock.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/connectivity/connectivity_probe.h"
#include "core/session/current_session.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Answers after a second on the fake clock, so a test can act while a probe runs.
class ScriptedProbe : public ConnectivityProbe {
public:
    explicit ScriptedProbe(test::FakeClock& clock) : m_clock(clock) {}

    QCoro::Task<bool> probe(std::optional<QString> siteId) const override
    {
        // Counted before the sleep, so a probe that has started but not yet answered is seen too.
        ++calls;
        seenSite = siteId;
        co_await m_clock.sleep(1s);
        // Read after the sleep: the value that counts is the one set when the probe resumes.
        co_return answer;
    }

    bool answer = true;
    // Mutable because probe() is const and still has to record its calls.
    mutable int calls = 0;
    mutable std::optional<QString> seenSite;

private:
    test::FakeClock& m_clock;
};

class ConnectivityNotifierTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    std::shared_ptr<ScriptedProbe> probe = std::make_shared<ScriptedProbe>(clock);
    // The clock belongs to the fixture, so the shared pointer handed to the container has a
    // deleter that does nothing. The container is declared after the clock and the probe and is
    // therefore destroyed before them.
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>(std::vector<Override>{
        clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
        connectivityProbeProvider.overrideWithValue(probe)});

    ConnectivityNotifier& notifier() { return container->read(connectivityServiceProvider.notifier()); }
    const ConnectivityState& state() { return container->read(connectivityServiceProvider); }
};

}  // namespace

TEST_F(ConnectivityNotifierTest, AnOfflineSpellStartsAtItsFirstFailureAndEndsWithASuccess)
{
    EXPECT_EQ(state(), ConnectivityState{});
    std::vector<bool> flags;
    auto subscription = container->listen(isOnlineProvider, [&flags](bool, bool now) { flags.push_back(now); });

    notifier().reportSuccess();
    const QDateTime success = clock.now();
    clock.advance(5s);
    notifier().reportFailure();
    const QDateTime firstFailure = clock.now();
    clock.advance(10s);
    notifier().reportFailure();
    // The second failure comes 10s into the spell and leaves its start at the first one.
    EXPECT_EQ(state(), (ConnectivityState{false, success, firstFailure}));

    clock.advance(3s);
    notifier().reportSuccess();
    EXPECT_EQ(state(), (ConnectivityState{true, clock.now(), std::nullopt}));
    clock.advance(1s);
    notifier().reportFailure();
    EXPECT_EQ(state().offlineSince, clock.now()) << "a new spell after a success";

    // Five reports make three changes: the first success finds the flag already true, and the
    // second failure finds it already false.
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false})) << "the flag's watchers hear only its changes";
}

TEST_F(ConnectivityNotifierTest, ARecheckDuringARunningProbeAnswersTheCurrentFlagWithoutASecondProbe)
{
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    notifier().reportFailure();
    probe->answer = true;

    auto first = notifier().recheck();
    EXPECT_TRUE(notifier().checking());
    // False is the flag left by reportFailure(); the probe, still asleep, is set to answer true.
    EXPECT_FALSE(test::runTask(notifier().recheck(), 1s));
    clock.advance(1s);
    EXPECT_TRUE(test::runTask(std::move(first), 1s));

    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->seenSite, QStringLiteral("s1"));
    EXPECT_FALSE(notifier().checking());
    EXPECT_EQ(state(), (ConnectivityState{true, clock.now(), std::nullopt}));

    probe->answer = false;
    auto second = notifier().recheck();
    clock.advance(1s);
    EXPECT_FALSE(test::runTask(std::move(second), 1s));
    EXPECT_FALSE(state().online);
    EXPECT_EQ(probe->calls, 2);
}

TEST_F(ConnectivityNotifierTest, ComingBackIntoUseWhileOfflineRestartsFastProbing)
{
    notifier().reportSuccess();
    const QDateTime success = clock.now();
    notifier().reportFailure();
    clock.advance(5min);
    // Five minutes into the spell the delay is the slow 15s. Coming back moves the start of the
    // spell to now, so the delay drops to 5s before the probe has answered.
    EXPECT_EQ(nextProbeDelay(state(), clock.now()), 15s);

    probe->answer = false;
    auto back = notifier().backInUse();
    const QDateTime resumed = clock.now();
    EXPECT_EQ(nextProbeDelay(state(), clock.now()), 5s);
    clock.advance(1s);
    EXPECT_FALSE(test::runTask(std::move(back), 1s));
    // The probe fails one second after the return, yet the spell still starts at the return
    // itself.
    EXPECT_EQ(state(), (ConnectivityState{false, success, resumed}));
}

TEST_F(ConnectivityNotifierTest, AProbeThatEndsAfterTheContainerWentChangesNothingAndDoesNotCrash)
{
    auto running = notifier().recheck();
    // The recheck is asleep in the probe here, so the clock resumes it with the container already
    // gone, and it must still end with a value.
    container.reset();
    clock.advance(1s);
    EXPECT_TRUE(test::runTask(std::move(running), 1s));
}
