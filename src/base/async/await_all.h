#pragma once

// Tasks started together (a QCoro task starts at once), then every one awaited in order, even
// after one failed, so none outlives its caller's frame; then the first failure is passed on, or
// the values come back in the tasks' order.

#include <QList>

#include <QCoro/QCoroTask>

#include <exception>
#include <vector>

namespace brelvo {

template <typename T>
QCoro::Task<QList<T>> awaitAll(std::vector<QCoro::Task<T>> tasks)
{
    QList<T> values;
    values.reserve(static_cast<qsizetype>(tasks.size()));
    std::exception_ptr failure;
    for (QCoro::Task<T>& task : tasks) {
        try {
            values.append(co_await std::move(task));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return values;
}

}  // namespace brelvo
