#include "serial_queue.h"

namespace brelvo {

SerialQueue::~SerialQueue()
{
    m_state->gone = true;
    if (!m_whenGone)
        return;
    m_state->whenGone = m_whenGone;
    std::deque<std::coroutine_handle<>> waiting;
    waiting.swap(m_state->waiting);
    for (const std::coroutine_handle<> handle : waiting)
        handle.resume();
}

void SerialQueue::handOn(State& state)
{
    if (state.waiting.empty() || state.gone) {
        state.busy = false;
        return;
    }
    // The queue stays busy: the turn passes straight to the next in line.
    const std::coroutine_handle<> next = state.waiting.front();
    state.waiting.pop_front();
    next.resume();
}

}  // namespace brelvo
