#pragma once

#include "base/async/cancellation_token.h"

#include <QDateTime>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace brelvo {

class ClockTimerState;

// A timer started on a clock. It is stopped when its handle goes, so an owner that dies takes
// its timers with it.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<ClockTimerState> state) : m_state(std::move(state)) {}
    ~TimerHandle();
    TimerHandle(TimerHandle&&) noexcept = default;
    TimerHandle& operator=(TimerHandle&& other) noexcept;
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;

    void cancel();
    bool isActive() const;

private:
    std::shared_ptr<ClockTimerState> m_state;
};

// The one source of time. Every delay, cadence, day key and expiry reads it, so tests move time
// with a fake clock instead of sleeping.
class Clock {
public:
    using Duration = std::chrono::microseconds;

    virtual ~Clock() = default;

    // Microseconds since the Unix epoch, UTC.
    virtual qint64 nowMicros() const = 0;

    QDateTime now() const;      // in the clock's time zone
    QDateTime nowUtc() const;

    QTimeZone timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone& zone) { m_timeZone = zone; }

    virtual TimerHandle singleShot(Duration delay, std::function<void()> callback) = 0;
    virtual TimerHandle repeating(Duration interval, std::function<void()> callback) = 0;

    // Waits `delay` on this clock; a delay of zero or less does not suspend.
    QCoro::Task<void> sleep(Duration delay);
    // The same, ended early when `cancel` is cancelled (as an owner's scope is when the owner
    // goes), so the waiting work is freed at once instead of when the time is up. The caller
    // checks the token after it, as after any suspension.
    QCoro::Task<void> sleep(Duration delay, CancellationToken cancel);

    // The clock the application runs on. Tests that care give their own.
    static Clock& system();

private:
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
};

// What every timer of any clock shares: whether it is still wanted and what it runs.
class ClockTimerState {
public:
    explicit ClockTimerState(std::function<void()> callback) : callback(std::move(callback)) {}
    virtual ~ClockTimerState() = default;
    virtual void stop() { active = false; }

    std::function<void()> callback;
    bool active = true;
};

class SystemClock : public Clock {
public:
    qint64 nowMicros() const override;
    TimerHandle singleShot(Duration delay, std::function<void()> callback) override;
    TimerHandle repeating(Duration interval, std::function<void()> callback) override;
};

}  // namespace brelvo
