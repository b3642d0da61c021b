#include "task_scope.h"

#include <stdexcept>

namespace brelvo {

TaskScope::TaskScope(FailureHandler onFailure) : m_state(std::make_shared<State>(std::move(onFailure)))
{
    if (!m_state->onFailure)
        throw std::logic_error("A task scope needs somewhere to report its tasks' failures");
}

TaskScope::~TaskScope()
{
    cancel();
}

void TaskScope::cancel()
{
    // The handler goes first: an abort that a cancellation triggers may end a task at once, and
    // its failure must not reach an owner that is being destroyed.
    m_state->onFailure = nullptr;
    m_state->source.cancel();
}

void TaskScope::finished(State& state, std::exception_ptr failure)
{
    --state.running;
    if (!failure || !state.onFailure)
        return;
    // A copy: the handler may end the owner, and with it the scope's hold on the handler.
    const FailureHandler handler = state.onFailure;
    try {
        handler(failure);
    } catch (...) {
        // A handler that fails has nobody left to tell; nothing may leave into Qt's event loop.
    }
}

}  // namespace brelvo
