#include "serial_queue.h"

namespace brelvo {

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
