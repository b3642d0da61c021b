#pragma once

#include "base/clock.h"

#include <chrono>
#include <functional>

namespace brelvo {

// Runs only the last action of a burst, once `delay` has passed without another call. The
// pending action goes with the debouncer.
class Debouncer {
public:
    Debouncer(Clock& clock, std::chrono::milliseconds delay) : m_clock(clock), m_delay(delay) {}

    void run(std::function<void()> action);

private:
    Clock& m_clock;
    std::chrono::milliseconds m_delay;
    TimerHandle m_pending;
};

}  // namespace brelvo
