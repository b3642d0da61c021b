#pragma once

// "One at a time": each piece of work waits for the one before it to finish, even when that
// one suspends. Work runs in the order it was handed in.

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <type_traits>

namespace brelvo {

class SerialQueue {
public:
    SerialQueue() = default;
    // What still waits for its turn when the queue goes ends with `whenGone`, never started,
    // instead of waiting for ever. Only for owners whose waiting callers touch nothing of theirs
    // once the wait fails.
    explicit SerialQueue(std::exception_ptr whenGone) : m_whenGone(std::move(whenGone)) {}
    // Work still running (a send cancelled while its owner is torn down resumes then) ends
    // without reaching this queue; what waits for its turn is never started.
    ~SerialQueue();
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
        std::exception_ptr whenGone;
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
        void await_resume() const
        {
            if (state->gone && state->whenGone)
                std::rethrow_exception(state->whenGone);
        }
    };
    struct Release {
        std::shared_ptr<State> state;
        ~Release() { handOn(*state); }
    };
    static void handOn(State& state);

    std::exception_ptr m_whenGone;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace brelvo
