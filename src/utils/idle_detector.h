#pragma once

#include "base/clock.h"

#include <QObject>

#include <functional>

namespace brelvo {

// Watches the whole application's pointer and keyboard input and its return to the foreground;
// after `timeout` without any, runs the idle action once, and the active action on the next input.
class IdleDetector : public QObject {
    Q_OBJECT
public:
    IdleDetector(Clock& clock, Clock::Duration timeout, std::function<void()> onIdle, std::function<void()> onActive,
                 QObject* parent = nullptr);
    ~IdleDetector() override;

    void start();   // a second call does nothing
    bool isIdle() const { return m_idle; }
    bool isStarted() const { return m_started; }

    // Input seen: restart the wait, and leave idling.
    void activity();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restartTimer();

    Clock& m_clock;
    Clock::Duration m_timeout;
    std::function<void()> m_onIdle;
    std::function<void()> m_onActive;
    TimerHandle m_timer;
    bool m_idle = false;
    bool m_started = false;
};

}  // namespace brelvo
