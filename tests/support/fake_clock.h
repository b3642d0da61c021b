#pragma once

// A clock that only moves when the test says so. Advancing it fires every timer that falls
// due on the way, in time order (timers due at the same moment in the order they were set),
// with no real waiting.

#include "base/clock.h"
#include "base/random_source.h"

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace brelvo::test {

class FakeClock : public Clock {
public:
    // Starts at 2026-03-02 09:00 in Pacific/Auckland unless told otherwise.
    FakeClock();
    explicit FakeClock(const QDateTime& start);

    qint64 nowMicros() const override { return m_now; }
    void setNow(const QDateTime& moment);
    void advance(Duration by);

    TimerHandle singleShot(Duration delay, std::function<void()> callback) override;
    TimerHandle repeating(Duration interval, std::function<void()> callback) override;

    int pendingTimers() const;
    // How long until the earliest live timer is due; none when no timer is waiting.
    std::optional<Duration> nextDueIn() const;

private:
    struct Scheduled {
        std::weak_ptr<ClockTimerState> state;
        Duration interval;   // zero for a one-shot
    };
    TimerHandle schedule(Duration delay, Duration interval, std::function<void()> callback);

    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::map<std::pair<qint64, quint64>, Scheduled> m_queue;   // (due, order set) → timer
};

// Hands out the values it was given, in order, then repeats the last one.
class ScriptedRandomSource : public RandomSource {
public:
    explicit ScriptedRandomSource(std::vector<quint32> values) : m_values(std::move(values)) {}
    quint32 nextUInt32() override
    {
        if (m_values.empty())
            return 0;
        const quint32 value = m_values[std::min(m_next, m_values.size() - 1)];
        ++m_next;
        return value;
    }

private:
    std::vector<quint32> m_values;
    std::size_t m_next = 0;
};

}  // namespace brelvo::test
