#pragma once

// A value that a callback delivers and a coroutine awaits: the bridge from Qt's signals and the
// clock's timers to `co_await`. The first value wins; later ones are ignored, so a time-out and
// an answer may race. The waiting coroutine resumes inside the callback that completed it, so
// objects whose signal completed it are released with deleteLater, never deleted there.

#include <coroutine>
#include <optional>
#include <utility>

namespace brelvo {

template <typename T>
class Completion {
public:
    Completion() = default;
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    void complete(T value)
    {
        if (m_value)
            return;
        m_value.emplace(std::move(value));
        if (m_waiting)
            std::exchange(m_waiting, {}).resume();
    }

    bool isComplete() const { return m_value.has_value(); }

    auto operator co_await()
    {
        struct Awaiter {
            Completion* completion;
            bool await_ready() const noexcept { return completion->m_value.has_value(); }
            void await_suspend(std::coroutine_handle<> waiting) noexcept { completion->m_waiting = waiting; }
            T await_resume() { return *completion->m_value; }
        };
        return Awaiter{this};
    }

private:
    std::optional<T> m_value;
    std::coroutine_handle<> m_waiting;
};

}  // namespace brelvo
