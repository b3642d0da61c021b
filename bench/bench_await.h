#pragma once

// Runs a task to its end on the benchmark's thread, turning the event loop while it waits, and
// rethrows what it threw.

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>

namespace brelvo::bench {

inline QCoro::Task<void> driveTask(QCoro::Task<void> work, std::exception_ptr* failed, bool* finished, QEventLoop* loop)
{
    try {
        co_await std::move(work);
    } catch (...) {
        *failed = std::current_exception();
    }
    *finished = true;
    loop->quit();
}

inline void await(QCoro::Task<void> task)
{
    std::exception_ptr error;
    bool finished = false;
    QEventLoop loop;
    auto driver = driveTask(std::move(task), &error, &finished, &loop);
    if (!finished)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace brelvo::bench
