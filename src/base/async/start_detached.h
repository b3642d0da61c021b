#pragma once

// "Starts" in the system's words: work that runs on by itself and whose failure is dropped.
// Nothing ever leaves such a task into Qt's event loop, and the failure reaches no log.

#include <QCoro/QCoroTask>

#include <concepts>
#include <type_traits>
#include <utility>

namespace brelvo {

namespace detail {

template <typename T>
QCoro::Task<void> swallowFailure(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// Keeps the callable (and what its lambda captured) alive for as long as its task runs.
template <typename F>
QCoro::Task<void> runOwned(F work)
{
    try {
        co_await work();
    } catch (...) {
    }
}

}  // namespace detail

template <typename T>
void startDetached(QCoro::Task<T>&& task)
{
    // QCoro tasks start at once and run on when their Task object is dropped.
    [[maybe_unused]] auto running = detail::swallowFailure(std::move(task));
}

// For a lambda coroutine: the lambda is moved into the task's frame, so its captures live until
// the work ends (a temporary lambda would die at the first suspension).
template <typename F>
    requires std::invocable<F&>
void startDetached(F&& work)
{
    try {
        [[maybe_unused]] auto running = detail::runOwned(std::decay_t<F>(std::forward<F>(work)));
    } catch (...) {
    }
}

}  // namespace brelvo
