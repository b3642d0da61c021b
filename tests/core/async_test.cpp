#include "fake_clock.h"
#include "run_task.h"

#include "common_widgets/await_dialog.h"
#include "core/async/cancellation_token.h"
#include "core/async/serial_queue.h"
#include "core/async/start_detached.h"
#include "exceptions/app_exception.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

using namespace brelvo;
using namespace std::chrono_literals;

TEST(SerialQueue, RunsStrictlyInOrderEvenWhenTasksSuspend)
{
    test::FakeClock clock;
    SerialQueue queue;
    std::vector<QString> trace;
    // The first piece sleeps longest; without the queue the others would finish before it.
    const auto piece = [&](QString name, Clock::Duration pause, bool fail) {
        return queue.run([&trace, &clock, name, pause, fail]() -> QCoro::Task<int> {
            trace.push_back(name + QStringLiteral(" start"));
            co_await clock.sleep(pause);
            trace.push_back(name + QStringLiteral(" end"));
            if (fail)
                throw AppException(QStringLiteral("refused"));
            co_return static_cast<int>(name.size());
        });
    };
    auto a = piece(QStringLiteral("a"), 3s, false);
    auto b = piece(QStringLiteral("bb"), 1s, true);
    auto c = piece(QStringLiteral("ccc"), 0s, false);
    EXPECT_TRUE(queue.isBusy());
    EXPECT_EQ(queue.waiting(), 2);
    clock.advance(10s);

    EXPECT_EQ(trace, (std::vector<QString>{"a start", "a end", "bb start", "bb end", "ccc start", "ccc end"}));
    EXPECT_EQ(test::runTask(std::move(a)), 1);
    EXPECT_THROW(test::runTask(std::move(b)), AppException);
    EXPECT_EQ(test::runTask(std::move(c)), 3);
    EXPECT_FALSE(queue.isBusy());
}

namespace {
QCoro::Task<void> failAfter(Clock& clock, int& reached)
{
    co_await clock.sleep(1s);
    ++reached;
    throw std::runtime_error("lost sale upload");
}
}  // namespace

TEST(StartDetached, AFailureEndsNothingAndIsDropped)
{
    test::FakeClock clock;
    int reached = 0;
    startDetached(failAfter(clock, reached));
    // A lambda whose captures must outlive the temporary lambda object.
    auto counter = std::make_shared<int>(0);
    startDetached([counter, &clock]() -> QCoro::Task<void> {
        co_await clock.sleep(2s);
        ++*counter;
        throw AppException(QStringLiteral("dropped"));
    });
    startDetached([]() -> QCoro::Task<void> { throw std::logic_error("before the first suspension"); co_return; });
    clock.advance(5s);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(*counter, 1);
}

TEST(CancellationToken, TellsOverTakenWorkToStop)
{
    CancellationSource source;
    const CancellationToken token = source.token();
    EXPECT_FALSE(token.isCancelled());
    source.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_FALSE(CancellationToken().isCancelled());
}

TEST(Awaiting, ASignalAndADialogWithoutANestedLoop)
{
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
    EXPECT_EQ(test::runTask(awaitDialog(&dialog)), QDialog::Accepted);

    QTimer timer;
    timer.setSingleShot(true);
    timer.start(5);
    test::runTask([](QTimer* t) -> QCoro::Task<void> { co_await qCoro(t, &QTimer::timeout); }(&timer));
    EXPECT_FALSE(timer.isActive());
}
