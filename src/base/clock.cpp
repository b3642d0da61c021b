#include "clock.h"

#include <QTimer>

#include <coroutine>

namespace brelvo {

TimerHandle::~TimerHandle()
{
    cancel();
}

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void TimerHandle::cancel()
{
    if (m_state) {
        m_state->stop();
        m_state.reset();
    }
}

bool TimerHandle::isActive() const
{
    return m_state && m_state->active;
}

QDateTime Clock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMicros() / 1000, m_timeZone);
}

QDateTime Clock::nowUtc() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMicros() / 1000, QTimeZone::utc());
}

namespace {

struct SleepAwaiter {
    Clock* clock;
    Clock::Duration delay;
    TimerHandle timer;

    bool await_ready() const noexcept { return delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        timer = clock->singleShot(delay, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

// Resumed by whichever comes first; the other is stopped, so it never resumes a finished wait.
struct CancellableSleepAwaiter {
    Clock* clock;
    Clock::Duration delay;
    CancellationToken cancel;
    TimerHandle timer;
    CancellationRegistration registration;

    bool await_ready() const noexcept { return delay.count() <= 0 || cancel.isCancelled(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        timer = clock->singleShot(delay, [this, waiting] {
            registration.reset();
            waiting.resume();
        });
        registration = cancel.onCancel([this, waiting] {
            timer.cancel();
            waiting.resume();
        });
    }
    void await_resume() const noexcept {}
};

// A QTimer owned by the handle's state. The callback may drop the last handle, and with it this
// object, while the timer is still delivering its signal: the timer is deleted later, and the
// slot touches nothing of this object once the callback has run.
class QtTimerState : public ClockTimerState {
public:
    QtTimerState(std::function<void()> callback, Clock::Duration interval, bool repeat)
        : ClockTimerState(std::move(callback)), m_timer(new QTimer)
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(!repeat);
        // Round up: a timer never fires before its time is due.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(interval);
        QObject::connect(m_timer, &QTimer::timeout, [this, repeat] {
            if (!active)
                return;
            if (!repeat)
                active = false;
            auto run = this->callback;
            run();
        });
        m_timer->start(std::max<std::chrono::milliseconds::rep>(0, ms.count()));
    }
    ~QtTimerState() override { QtTimerState::stop(); }
    void stop() override
    {
        ClockTimerState::stop();
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
            m_timer = nullptr;
        }
    }

private:
    QTimer* m_timer;
};

}  // namespace

QCoro::Task<void> Clock::sleep(Duration delay)
{
    co_await SleepAwaiter{this, delay, {}};
}

QCoro::Task<void> Clock::sleep(Duration delay, CancellationToken cancel)
{
    co_await CancellableSleepAwaiter{this, delay, std::move(cancel), {}, {}};
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

qint64 SystemClock::nowMicros() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

TimerHandle SystemClock::singleShot(Duration delay, std::function<void()> callback)
{
    return TimerHandle(std::make_shared<QtTimerState>(std::move(callback), delay, false));
}

TimerHandle SystemClock::repeating(Duration interval, std::function<void()> callback)
{
    return TimerHandle(std::make_shared<QtTimerState>(std::move(callback), interval, true));
}

}  // namespace brelvo
