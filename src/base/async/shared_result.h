#pragma once

// One result that any number of coroutines await: the renewal that every caller joins while it
// runs, or the answer a signal or timer delivers. Each waiter gets the same value, or the same
// exception rethrown. The first result wins and later ones are ignored, so a time-out and an
// answer may race. Waiters resume inside the call that delivered the result, so an object whose
// signal delivered it is released with deleteLater, never deleted there.

#include <coroutine>
#include <exception>
#include <optional>
#include <vector>

namespace brelvo {

template <typename T>
class SharedResult {
public:
    bool isDone() const { return m_value.has_value() || m_error; }

    void setValue(T value)
    {
        if (isDone())
            return;
        m_value.emplace(std::move(value));
        resumeWaiters();
    }
    void setError(std::exception_ptr error)
    {
        if (isDone())
            return;
        m_error = std::move(error);
        resumeWaiters();
    }

    auto operator co_await()
    {
        struct Awaiter {
            SharedResult* result;
            bool await_ready() const noexcept { return result->isDone(); }
            void await_suspend(std::coroutine_handle<> handle) { result->m_waiters.push_back(handle); }
            T await_resume() const
            {
                if (result->m_error)
                    std::rethrow_exception(result->m_error);
                return *result->m_value;
            }
        };
        return Awaiter{this};
    }

private:
    void resumeWaiters()
    {
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        for (auto handle : waiters)
            handle.resume();
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

}  // namespace brelvo
