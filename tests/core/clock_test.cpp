/*
 * Checks that timers and sleeps follow a clock moved by hand, that the system clock resumes a
 * sleep on the event loop, and that equal seeds give equal random values. The fake-clock tests set
 * up their timers first and then call advance, which runs what falls due before it returns, so
 * they need no real waiting.
 */
#include "fake_clock.h"
#include "run_task.h"

#include "base/random_source.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {
// The coroutine frame holds `clock` and `done` as references, so both must outlive the task.
QCoro::Task<void> waitThenMark(Clock& clock, Clock::Duration delay, bool& done)
{
    co_await clock.sleep(delay);
    done = true;
}
}  // namespace

TEST(FakeClock, AWaitOfThreeHundredSecondsEndsWhenTheClockMovesThatFar)
{
    test::FakeClock clock;
    bool done = false;
    auto task = waitThenMark(clock, 300s, done);
    // This leaves the sleep one second short; the next advance lands exactly on 300 s, and a
    // deadline just reached counts as due.
    clock.advance(299s);
    EXPECT_FALSE(done);
    clock.advance(1s);
    EXPECT_TRUE(done);
}

TEST(FakeClock, FiresWhatIsDueInTimeOrderAndSeesItsOwnMoment)
{
    test::FakeClock clock;
    const qint64 start = clock.nowMicros();
    std::vector<std::pair<int, qint64>> fired;
    auto late = clock.singleShot(5s, [&] { fired.push_back({5, clock.nowMicros() - start}); });
    auto early = clock.singleShot(2s, [&] { fired.push_back({2, clock.nowMicros() - start}); });
    auto tie = clock.singleShot(2s, [&] { fired.push_back({22, clock.nowMicros() - start}); });
    auto every = clock.repeating(2s, [&] { fired.push_back({0, clock.nowMicros() - start}); });
    // If cancelling failed, its -1 entry would come first in the list, at 1 s.
    auto cancelled = clock.singleShot(1s, [&] { fired.push_back({-1, 0}); });
    cancelled.cancel();

    clock.advance(6s);
    // Timers due together run in the order they were made, and each callback reads its own due
    // time, not the 6 s that advance is heading for.
    const std::vector<std::pair<int, qint64>> expected = {
        {2, 2'000'000}, {22, 2'000'000}, {0, 2'000'000}, {0, 4'000'000}, {5, 5'000'000}, {0, 6'000'000}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.nowMicros() - start, 6'000'000);
    EXPECT_FALSE(early.isActive());
    EXPECT_TRUE(every.isActive());
}

TEST(FakeClock, ADroppedHandleStopsItsTimer)
{
    test::FakeClock clock;
    int fired = 0;
    {
        auto handle = clock.repeating(1s, [&] { ++fired; });
        clock.advance(2s);
    }
    clock.advance(5s);
    // The repeats at 1 s and 2 s count; the handle then leaves its scope, so the five further
    // seconds add none.
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(FakeClock, ShowsTimeInItsZoneWithMicroseconds)
{
    test::FakeClock clock(QDateTime(QDate(2026, 7, 1), QTime(12, 0), QTimeZone("Pacific/Auckland")));
    clock.advance(1500us);
    EXPECT_EQ(clock.now().offsetFromUtc(), 12 * 3600);   // NZST in July
    // Noon in Auckland in July is midnight UTC. QTime keeps milliseconds, so of the 1500 µs it
    // shows 1 ms, and only nowMicros shows the rest.
    EXPECT_EQ(clock.nowUtc().time(), QTime(0, 0, 0, 1));
    EXPECT_EQ(clock.nowMicros() % 1'000'000, 1500);
}

TEST(SystemClock, SleepsOnTheEventLoop)
{
    bool done = false;
    test::runTask(waitThenMark(Clock::system(), 20ms, done));
    EXPECT_TRUE(done);
}

TEST(RandomSource, BoundedValuesStayInRangeAndSeedsRepeat)
{
    SeededRandomSource first(7), second(7);
    for (int i = 0; i < 1000; ++i) {
        const quint32 value = first.nextInt(62);
        EXPECT_LT(value, 62u);
        EXPECT_EQ(value, second.nextInt(62));
        const double unit = first.nextDouble();
        // Drawn and thrown away to keep both sources at the same point in their sequence; without
        // it the next nextInt comparison would be out of step.
        second.nextDouble();
        EXPECT_GE(unit, 0.0);
        EXPECT_LT(unit, 1.0);
    }
    EXPECT_EQ(first.bytes(13).size(), 13);
    EXPECT_EQ(RandomSource::secure().nextInt(0), 0u);
}
