#pragma once

#include "base/clock.h"

#include <functional>

namespace brelvo {

// Frames for motion drawn by hand, on a clock: while running it calls back every 16 ms with the
// time since start, so tests step frames with a fake clock. Stops with its owner.
class FrameTicker {
public:
    using Frame = std::function<void(double elapsedSeconds)>;

    FrameTicker(Clock& clock, Frame onFrame) : m_clock(clock), m_onFrame(std::move(onFrame)) {}

    void start()
    {
        m_start = m_clock.nowMicros();
        m_timer = m_clock.repeating(interval, [this] { m_onFrame((m_clock.nowMicros() - m_start) / 1e6); });
    }
    void stop() { m_timer.cancel(); }
    bool isActive() const { return m_timer.isActive(); }
    Clock& clock() const { return m_clock; }

    static constexpr std::chrono::milliseconds interval{16};

private:
    Clock& m_clock;
    Frame m_onFrame;
    TimerHandle m_timer;
    qint64 m_start = 0;
};

// The two curves the panels use.
inline double easeOutCubic(double t)
{
    const double u = 1 - t;
    return 1 - u * u * u;
}
inline double easeInCubic(double t)
{
    return t * t * t;
}

}  // namespace brelvo
