#pragma once

// "One at a time": each piece of work waits for the one before it to finish, even when that
// one suspends. Work runs in the order it was handed in.

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <type_traits>

namespace brelvo {

class SerialQueue {
public:
    SerialQueue() = default;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // `work` is a callable returning a QCoro::Task; it starts only when every earlier piece
    // has finished, whether that ended in a value or an exception.
    template <typename F>
    auto run(F work) -> std::invoke_result_t<F&>
    {
        co_await Turn{this};
        Release release{this};
        co_return co_await work();
    }

    bool isBusy() const { return m_busy; }
    int waiting() const { return static_cast<int>(m_waiting.size()); }

private:
    struct Turn {
        SerialQueue* queue;
        bool await_ready() const noexcept
        {
            if (queue->m_busy)
                return false;
            queue->m_busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { queue->m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    struct Release {
        SerialQueue* queue;
        ~Release() { queue->handOn(); }
    };
    void handOn();

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

}  // namespace brelvo
