#include "serial_queue.h"

namespace brelvo {

void SerialQueue::handOn()
{
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The queue stays busy: the turn passes straight to the next in line.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    next.resume();
}

}  // namespace brelvo
