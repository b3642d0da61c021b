#pragma once

// One owner for detached work. An object that starts tasks which touch it after a suspension
// keeps a TaskScope as its last member: the scope's token is cancelled when the object goes
// (before any other member), every task checks it after each suspension, and what a task throws
// reaches the handler the owner gave instead of vanishing.

#include "base/async/cancellation_token.h"

#include <QCoro/QCoroTask>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace brelvo {

class TaskScope {
public:
    using FailureHandler = std::function<void(std::exception_ptr)>;

    explicit TaskScope(FailureHandler onFailure);
    ~TaskScope();
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // Adopts a task that is already running (a QCoro task starts at once).
    template <typename T>
    void start(QCoro::Task<T>&& task)
    {
        ++m_state->running;
        [[maybe_unused]] auto running = adopt(m_state, std::move(task));
    }

    // For a lambda coroutine: the lambda moves into the task, so its captures live until the work
    // ends. It may take the scope's token as its one argument.
    template <typename F>
        requires std::invocable<F&> || std::invocable<F&, CancellationToken>
    void start(F&& work)
    {
        ++m_state->running;
        [[maybe_unused]] auto running = own(m_state, std::decay_t<F>(std::forward<F>(work)));
    }

    // Cancelled once the owner goes or cancel() was called. Coroutines of the owner that others
    // await check it too, so one token says whether the owner may still be touched.
    CancellationToken token() const { return m_state->source.token(); }
    bool isCancelled() const { return m_state->source.isCancelled(); }
    // Abandons every task: their tokens are cancelled and what they throw from now on is dropped,
    // since it is the aborted work's and the owner may be on its way out.
    void cancel();

    // Tasks started and not finished yet.
    int running() const { return m_state->running; }

private:
    // Shared with the running tasks, so a task that outlives the scope never reaches into it.
    struct State {
        explicit State(FailureHandler handler) : onFailure(std::move(handler)) {}
        CancellationSource source;
        FailureHandler onFailure;
        int running = 0;
    };

    static void finished(State& state, std::exception_ptr failure);

    template <typename T>
    static QCoro::Task<void> adopt(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        std::exception_ptr failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        finished(*state, failure);
    }

    template <typename F>
    static QCoro::Task<void> own(std::shared_ptr<State> state, F work)
    {
        std::exception_ptr failure;
        try {
            if constexpr (std::invocable<F&, CancellationToken>)
                co_await work(state->source.token());
            else
                co_await work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished(*state, failure);
    }

    std::shared_ptr<State> m_state;
};

}  // namespace brelvo
