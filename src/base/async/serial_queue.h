#pragma once

// "One at a time": each piece of work waits for the one before it to finish, even when that
// one suspends. Work runs in the order it was handed in.

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>
#include <type_traits>

namespace brelvo {

class SerialQueue {
public:
    SerialQueue() = default;
    // Work still running (a send cancelled while its owner is torn down resumes then) ends
    // without reaching this queue; what waits for its turn is never started.
    ~SerialQueue() { m_state->gone = true; }
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // `work` is a callable returning a QCoro::Task; it starts only when every earlier piece
    // has finished, whether that ended in a value or an exception.
    template <typename F>
    auto run(F work) -> std::invoke_result_t<F&>
    {
        std::shared_ptr<State> state = m_state;
        co_await Turn{state.get()};
        Release release{std::move(state)};
        co_return co_await work();
    }

    bool isBusy() const { return m_state->busy; }
    int waiting() const { return static_cast<int>(m_state->waiting.size()); }

private:
    // Shared with the running work, which may end after the queue has gone.
    struct State {
        bool busy = false;
        bool gone = false;
        std::deque<std::coroutine_handle<>> waiting;
    };
    struct Turn {
        State* state;
        bool await_ready() const noexcept
        {
            if (state->busy)
                return false;
            state->busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    struct Release {
        std::shared_ptr<State> state;
        ~Release() { handOn(*state); }
    };
    static void handOn(State& state);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace brelvo
