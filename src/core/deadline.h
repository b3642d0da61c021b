#pragma once

// A wait with a limit: the awaited work goes on in the background when the limit passes, and
// its late result is dropped.

#include "base/async/shared_result.h"
#include "base/clock.h"
#include "utils/http_client.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

namespace brelvo {

namespace detail {

template <typename T>
QCoro::Task<void> deliverInto(QCoro::Task<T> work, std::shared_ptr<SharedResult<T>> result)
{
    try {
        result->setValue(co_await std::move(work));
    } catch (...) {
        result->setError(std::current_exception());
    }
}

}  // namespace detail

// The work's result, or TimeoutException once `limit` has passed on `clock`.
template <typename T>
QCoro::Task<T> withDeadline(QCoro::Task<T> work, Clock& clock, std::chrono::milliseconds limit)
{
    auto result = std::make_shared<SharedResult<T>>();
    TimerHandle deadline = clock.singleShot(limit, [result, limit] {
        result->setError(std::make_exception_ptr(TimeoutException(
            "TimeoutException: no answer within " + std::to_string(limit.count()) + " ms")));
    });
    // A QCoro task runs at once; dropping its handle leaves it running to the end.
    [[maybe_unused]] auto running = detail::deliverInto(std::move(work), result);
    T value = co_await *result;
    co_return value;
}

}  // namespace brelvo
