#pragma once

// Drives a coroutine to completion on the test's thread, with a time-out, and hands back its
// value or rethrows what it threw.

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace brelvo::test {

class TaskTimedOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <typename T>
struct TaskState {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <>
struct TaskState<void> {
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

// The state is shared so that a task abandoned at its time-out may still finish safely later.
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

}  // namespace detail

template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    auto state = std::make_shared<detail::TaskState<T>>();
    auto driver = detail::drive<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeout);
        state->loop = &loop;
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw TaskTimedOut("task did not finish within " + std::to_string(timeout.count()) + " ms");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Runs the event loop until `condition` holds or the time-out passes; returns whether it held.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeout);
    while (!condition() && deadline.isActive())
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

}  // namespace brelvo::test
