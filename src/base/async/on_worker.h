#pragma once

// Runs a pure function on a worker thread and resumes the caller on its own thread with the
// result, so heavy image work never stalls the screen.

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace brelvo {

// The work's failure is the task's failure. It travels back by hand: a future only rethrows
// exceptions derived from QException.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> onWorker(F work)
{
    using T = std::invoke_result_t<F>;
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    // A named future: temporaries inside a co_await expression are not safe with every compiler.
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    T value = std::move(*outcome.value);
    co_return value;
}

}  // namespace brelvo
