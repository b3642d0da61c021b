/*
 * Keeps time as a number of microseconds that moves only when a test sets or advances it. Timers
 * wait in a queue ordered by due time and then by a sequence number, so those due together run in
 * the order they were queued. advance() runs the due callbacks on the calling thread, with the
 * clock at each one's moment.
 */
#include "fake_clock.h"

namespace brelvo::test {

FakeClock::FakeClock()
    : FakeClock(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone("Pacific/Auckland")))
{
}

FakeClock::FakeClock(const QDateTime& start)
{
    setTimeZone(start.timeZone());
    setNow(start);
}

void FakeClock::setNow(const QDateTime& moment)
{
    // Setting the time runs no timers; overdue ones wait for the next advance().
    m_now = moment.toMSecsSinceEpoch() * 1000;
}

void FakeClock::advance(Duration by)
{
    const qint64 target = m_now + by.count();
    // The front is looked up afresh each time, so a timer that a callback adds also runs if it
    // falls due by the target.
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        auto next = m_queue.extract(m_queue.begin());
        const qint64 due = next.key().first;
        std::shared_ptr<ClockTimerState> state = next.mapped().state.lock();
        if (!state || !state->active)
            continue;
        // After setNow has passed a due time, the clock must not step back to it.
        m_now = std::max(m_now, due);
        const Duration interval = next.mapped().interval;
        // Queued again before the callback runs, and counted from the due time: an interval of 10
        // advanced by 35 fires at 10, 20 and 30.
        if (interval.count() > 0)
            m_queue.emplace(std::pair(due + interval.count(), m_sequence++), Scheduled{state, interval});
        else
            state->active = false;
        auto run = state->callback;
        run();
    }
    // A callback may itself have advanced the clock beyond the target.
    m_now = std::max(m_now, target);
}

TimerHandle FakeClock::schedule(Duration delay, Duration interval, std::function<void()> callback)
{
    auto state = std::make_shared<ClockTimerState>(std::move(callback));
    m_queue.emplace(std::pair(m_now + std::max<qint64>(0, delay.count()), m_sequence++), Scheduled{state, interval});
    return TimerHandle(state);
}

TimerHandle FakeClock::singleShot(Duration delay, std::function<void()> callback)
{
    return schedule(delay, Duration(0), std::move(callback));
}

TimerHandle FakeClock::repeating(Duration interval, std::function<void()> callback)
{
    // A repeating timer of zero interval would fire forever within one advance.
    const Duration step = std::max(interval, Duration(1));
    return schedule(step, step, std::move(callback));
}

int FakeClock::pendingTimers() const
{
    int count = 0;
    // Cancelled timers stay queued until their due time, so they are filtered out here.
    for (const auto& [key, scheduled] : m_queue)
        if (auto state = scheduled.state.lock(); state && state->active)
            ++count;
    return count;
}

std::optional<Clock::Duration> FakeClock::nextDueIn() const
{
    for (const auto& [key, scheduled] : m_queue)
        if (auto state = scheduled.state.lock(); state && state->active)
            return Duration(key.first - m_now);
    return std::nullopt;
}

}  // namespace brelvo::test
