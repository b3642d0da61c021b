/*
 * Exercises the coroutine helpers that run work in order, detached, or tied to an owner, mostly on
 * a fake clock moved by hand. Started work runs up to its first suspension inside the starting
 * call, and advancing the clock resumes it, so a test can look at the state between steps. When an
 * owner goes, waits tied to its token end at once, and other work ends when its own wait does.
 * Traces, counters and weak pointers live outside the owners so that they can be read afterwards.
 */
#include "fake_clock.h"
#include "run_task.h"

#include "common_widgets/await_dialog.h"
#include "base/async/cancellation_token.h"
#include "base/async/serial_queue.h"
#include "base/async/shared_result.h"
#include "base/async/start_detached.h"
#include "base/async/task_scope.h"
#include "exceptions/app_exception.h"
#include "utils/error_logger.h"

#include <QDialog>
#include <QPointer>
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
        // The name, pause and outcome are captured by value because piece() returns before queued
        // work starts. A coroutine lambda reads its captures from the lambda object, so the queue
        // has to keep that object until the work ends.
        return queue.run([&trace, &clock, name, pause, fail]() -> QCoro::Task<int> {
            trace.push_back(name + QStringLiteral(" start"));
            co_await clock.sleep(pause);
            trace.push_back(name + QStringLiteral(" end"));
            if (fail)
                throw AppException(QStringLiteral("refused"));
            // The length of the name tells the results apart: 1 for "a" and 3 for "ccc".
            co_return static_cast<int>(name.size());
        });
    };
    auto a = piece(QStringLiteral("a"), 3s, false);
    auto b = piece(QStringLiteral("bb"), 1s, true);
    auto c = piece(QStringLiteral("ccc"), 0s, false);
    EXPECT_TRUE(queue.isBusy());
    // The first piece is already asleep in its 3s pause; only the other two wait.
    EXPECT_EQ(queue.waiting(), 2);
    // One advance covers all the pauses, 3s, 1s and 0s, though the later sleeps begin only while
    // it is under way.
    clock.advance(10s);

    EXPECT_EQ(trace, (std::vector<QString>{"a start", "a end", "bb start", "bb end", "ccc start", "ccc end"}));
    EXPECT_EQ(test::runTask(std::move(a)), 1);
    // The failure goes to the caller of that piece alone; the trace shows that "ccc" ran after it.
    EXPECT_THROW(test::runTask(std::move(b)), AppException);
    EXPECT_EQ(test::runTask(std::move(c)), 3);
    EXPECT_FALSE(queue.isBusy());
}

// An owner torn down while its queue's work waits on a send: the work ends afterwards (the
// send's cancel resumes it) and must not reach the freed queue.
TEST(SerialQueue, WorkEndingAfterTheQueueHasGoneLeavesItAlone)
{
    test::FakeClock clock;
    auto queue = std::make_unique<SerialQueue>();
    auto first = queue->run([&clock]() -> QCoro::Task<int> {
        co_await clock.sleep(1s);
        co_return 1;
    });
    queue.reset();
    clock.advance(2s);
    EXPECT_EQ(test::runTask(std::move(first)), 1);
}

// An owner whose queue fails what waits when it goes: the waiting work is never started and its
// caller hears the failure at once, while the running work ends when its own wait does.
TEST(SerialQueue, WhatWaitsWhenAFailingQueueGoesEndsWithItsFailureUnstarted)
{
    test::FakeClock clock;
    // The exception is handed over in advance and is what waiting work ends with when the queue is
    // destroyed.
    auto queue = std::make_unique<SerialQueue>(std::make_exception_ptr(AppException(QStringLiteral("gone"))));
    auto running = queue->run([&clock]() -> QCoro::Task<int> {
        co_await clock.sleep(1s);
        co_return 1;
    });
    bool started = false;
    auto waiting = queue->run([&started]() -> QCoro::Task<int> {
        started = true;
        co_return 2;
    });
    queue.reset();
    // The clock has not moved yet, so the caller hears this while the running work is still
    // asleep.
    EXPECT_THROW(test::runTask(std::move(waiting)), AppException);
    EXPECT_FALSE(started);
    clock.advance(2s);
    EXPECT_EQ(test::runTask(std::move(running)), 1);
}

namespace {
// Both references are used after the sleep, so the clock and the counter must outlive the task.
// The counter goes up before the throw, which shows that the work resumed at all.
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
    // The co_return after the throw is never reached but makes the lambda a coroutine. Without it
    // the exception would leave the lambda call directly instead of ending up in the task.
    startDetached([]() -> QCoro::Task<void> { throw std::logic_error("before the first suspension"); co_return; });
    clock.advance(5s);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(*counter, 1);
}

TEST(CancellationToken, TellsOverTakenWorkToStop)
{
    CancellationSource source;
    // Taken before the cancel and never renewed: the token shares the state of its source.
    const CancellationToken token = source.token();
    EXPECT_FALSE(token.isCancelled());
    source.cancel();
    EXPECT_TRUE(token.isCancelled());
    // A token made without a source has nothing that could cancel it.
    EXPECT_FALSE(CancellationToken().isCancelled());
}

namespace {

QCoro::Task<void> pauseOn(Clock& clock, Clock::Duration pause)
{
    co_await clock.sleep(pause);
}

// An owner in the shape features copy: its tasks touch it after suspending, its scope is its
// last member. What it does goes to a trace outside it, so a test can read it after it went.
class Uploader {
public:
    // The failure handler captures the outside trace and not the object, so calling it does not
    // touch the Uploader.
    Uploader(Clock& clock, std::vector<QString>& trace)
        : m_clock(clock), m_trace(trace), m_tasks([&trace](std::exception_ptr failure) {
              trace.push_back(QStringLiteral("failed: ") + ErrorLogger::errorText(failure));
          })
    {
    }
    // Runs before the members are destroyed, so "gone" is written first and anything that work
    // might write during the scope's teardown would come after it in the trace.
    ~Uploader() { m_trace.push_back(QStringLiteral("gone")); }

    // A member coroutine: it reads the scope's token before its first suspension.
    void uploadTwice() { m_tasks.start(uploadSteps()); }
    // A lambda taking the token, which refuses to go on once its owner went.
    void uploadOrRefuse()
    {
        m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
            co_await m_clock.sleep(2s);
            // After the sleep the owner may be gone, so the token, which lives in the coroutine's
            // own parameters, is asked before any member is touched.
            if (!alive)
                throw std::runtime_error("stopped");
            m_trace.push_back(QStringLiteral("lambda uploaded"));
        });
    }
    int running() const { return m_tasks.running(); }

    // Work that waits on three kinds of thing; each holds a marker, so a test sees when its frame
    // is freed.
    // A sleep that the scope's token ends.
    void retryLater(std::shared_ptr<int> marker)
    {
        m_tasks.start([this, marker](CancellationToken alive) -> QCoro::Task<void> {
            co_await m_clock.sleep(std::chrono::hours(1), alive);
            if (alive)
                m_trace.push_back(QStringLiteral("retried"));
        });
    }
    // A sleep that nothing ends early.
    void pauseThenSend(std::shared_ptr<int> marker)
    {
        m_tasks.start([this, marker](CancellationToken alive) -> QCoro::Task<void> {
            co_await m_clock.sleep(1s);
            if (alive)
                m_trace.push_back(QStringLiteral("sent"));
        });
    }
    // A reply the token aborts, as an HTTP request's is.
    void askAndWait(std::shared_ptr<int> marker)
    {
        m_tasks.start([this, marker](CancellationToken alive) -> QCoro::Task<void> {
            auto reply = std::make_shared<SharedResult<bool>>();
            // Cancelling sets the reply to false, which resumes the wait below. The token is
            // tested first there, so the work ends without touching its owner. Nothing else sets
            // this reply.
            const auto abort = alive.onCancel([reply] { reply->setValue(false); });
            const bool answered = co_await *reply;
            if (alive && answered)
                m_trace.push_back(QStringLiteral("answered"));
        });
    }

private:
    QCoro::Task<void> uploadSteps()
    {
        // Copied into the coroutine's frame while the scope surely exists; after a sleep m_tasks
        // itself may be gone and could no longer be asked.
        const CancellationToken alive = m_tasks.token();
        for (int i = 1; i <= 2; ++i) {
            co_await m_clock.sleep(1s);
            if (!alive)
                co_return;
            m_trace.push_back(QStringLiteral("upload %1").arg(i));
        }
    }

    Clock& m_clock;
    std::vector<QString>& m_trace;
    // As the last member it is destroyed first, so work resumed by the teardown runs while the
    // clock and trace references are still there.
    TaskScope m_tasks;
};

}  // namespace

TEST(TaskScope, ATaskThatOutlivesItsOwnerStopsAtItsNextSuspensionWithoutTouchingIt)
{
    test::FakeClock clock;
    std::vector<QString> trace;
    auto uploader = std::make_unique<Uploader>(clock, trace);
    uploader->uploadTwice();
    uploader->uploadOrRefuse();
    clock.advance(1s);
    // At 1s the first upload is written and the member coroutine sleeps towards its second, while
    // the lambda sleeps until 2s.
    EXPECT_EQ(uploader->running(), 2);

    uploader.reset();
    clock.advance(5s);
    // The lambda's refusal is the abandoned work's own: it reaches no handler of a dead owner.
    EXPECT_EQ(trace, (std::vector<QString>{"upload 1", "gone"}));
}

TEST(TaskScope, EveryFailureReachesTheHandlerAndTheOtherTasksGoOn)
{
    test::FakeClock clock;
    std::vector<QString> failures;
    TaskScope scope([&failures](std::exception_ptr failure) { failures.push_back(ErrorLogger::errorText(failure)); });
    int reached = 0;
    scope.start(failAfter(clock, reached));
    scope.start([]() -> QCoro::Task<void> {
        throw std::logic_error("before the first suspension");
        co_return;
    });
    // The scope takes work with a result as well; the 7 goes nowhere.
    scope.start([&clock, &reached]() -> QCoro::Task<int> {
        co_await clock.sleep(3s);
        ++reached;
        co_return 7;
    });
    // Checked before the clock moves: a throw ahead of the first suspension reaches the handler
    // within start().
    EXPECT_EQ(failures, (std::vector<QString>{"before the first suspension"}));
    clock.advance(5s);

    EXPECT_EQ(failures, (std::vector<QString>{"before the first suspension", "lost sale upload"}));
    // One from failAfter(), which counts before it throws, and one from the task that slept 3s and
    // went on undisturbed.
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(scope.running(), 0);
    EXPECT_THROW(TaskScope(nullptr), std::logic_error) << "a scope never drops failures for want of a handler";
}

TEST(TaskScope, CancellingStopsEveryTaskAtItsNextSuspensionAndAbortsWhatWaitsOnTheToken)
{
    test::FakeClock clock;
    std::vector<QString> failures;
    TaskScope scope([&failures](std::exception_ptr failure) { failures.push_back(ErrorLogger::errorText(failure)); });
    int sleptOn = 0;
    int aborted = 0;
    for (int i = 0; i < 500; ++i) {
        scope.start([&clock, &sleptOn](CancellationToken alive) -> QCoro::Task<void> {
            co_await clock.sleep(1min);
            if (!alive)
                throw std::runtime_error("abandoned");
            ++sleptOn;
        });
        // A wait that the token itself ends, as an HTTP request is aborted.
        scope.start([&aborted](CancellationToken alive) -> QCoro::Task<void> {
            auto answer = std::make_shared<SharedResult<bool>>();
            const auto registration = alive.onCancel([answer] { answer->setValue(false); });
            if (!co_await *answer)
                ++aborted;
        });
    }
    // Each of the 500 rounds starts two tasks, one asleep on the clock and one waiting on the
    // token.
    EXPECT_EQ(scope.running(), 1000);

    scope.cancel();
    EXPECT_EQ(aborted, 500);
    // The token waits ended inside cancel(); the 500 plain sleeps hold their tasks until the
    // minute is over.
    EXPECT_EQ(scope.running(), 500);
    clock.advance(1min);
    EXPECT_EQ(sleptOn, 0);
    EXPECT_EQ(scope.running(), 0);
    // The sleepers did throw "abandoned" when they woke, and the scope is still alive, yet
    // failures after a cancel do not reach the handler.
    EXPECT_TRUE(failures.empty());
}

TEST(TaskScope, ATaskThatFinishedLeavesNothingBehind)
{
    test::FakeClock clock;
    TaskScope scope([](std::exception_ptr) { ADD_FAILURE() << "no task failed"; });
    auto receipt = std::make_shared<QString>(QStringLiteral("receipt 12"));
    const std::weak_ptr<QString> held = receipt;
    QString printed;
    // The pointer is moved into the capture, so from here the work is the only holder and the weak
    // pointer shows when its captures are freed.
    scope.start([receipt = std::move(receipt), &clock, &printed]() -> QCoro::Task<void> {
        co_await clock.sleep(1s);
        printed = *receipt;
    });
    scope.start(pauseOn(clock, 2s));
    EXPECT_FALSE(held.expired()) << "the captures live as long as the work";
    clock.advance(2s);

    EXPECT_EQ(printed, QStringLiteral("receipt 12"));
    // Expired while the scope still exists, so finished work is released without waiting for its
    // owner.
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(scope.running(), 0);
    EXPECT_FALSE(scope.isCancelled());
}

namespace {

// A screen that waits on its own dialog.
class AskingScreen : public QWidget {
public:
    explicit AskingScreen(std::vector<QString>& trace)
        : m_trace(trace), m_tasks([](std::exception_ptr) { ADD_FAILURE() << "nothing fails"; })
    {
    }
    ~AskingScreen() override { m_trace.push_back(QStringLiteral("gone")); }

    QDialog* ask(std::shared_ptr<int> marker)
    {
        auto* dialog = new QDialog(this);
        m_tasks.start([this, dialog, marker](CancellationToken alive) -> QCoro::Task<void> {
            // The dialog may be gone when this wait ends, so it is not used afterwards, and the
            // token is asked before the trace member is.
            const int answer = co_await awaitDialog(dialog, alive);
            if (alive)
                m_trace.push_back(QStringLiteral("answer %1").arg(answer));
        });
        return dialog;
    }

private:
    std::vector<QString>& m_trace;
    // Destroyed before the QWidget base deletes its children, so the wait on the dialog is
    // cancelled while the dialog still exists.
    TaskScope m_tasks;
};

}  // namespace

TEST(TaskScope, AnOwnerThatGoesFreesAtOnceTheWorkWaitingOnWhatItsTokenEndsAndTheRestWhenItsWaitEnds)
{
    test::FakeClock clock;
    std::vector<QString> trace;
    auto uploader = std::make_unique<Uploader>(clock, trace);
    auto retry = std::make_shared<int>(1);
    auto pause = std::make_shared<int>(2);
    auto ask = std::make_shared<int>(3);
    // Taken before the pointers are moved away; once the calls below return, each marker is held
    // only by its task.
    const std::weak_ptr<int> retrying = retry, pausing = pause, asking = ask;
    uploader->retryLater(std::move(retry));
    uploader->pauseThenSend(std::move(pause));
    uploader->askAndWait(std::move(ask));
    clock.advance(500ms);

    uploader.reset();
    EXPECT_TRUE(retrying.expired()) << "the sleep on the token ended with its owner";
    EXPECT_TRUE(asking.expired()) << "the aborted reply ended with its owner";
    EXPECT_FALSE(pausing.expired()) << "a plain sleep holds its work until its time is up";
    // Now 1.5s in, past the 1s plain sleep, whose work wakes, finds the token cancelled and ends.
    clock.advance(1s);
    EXPECT_TRUE(pausing.expired());
    // Goes past the hour at which the cancelled retry would have woken.
    clock.advance(2h);
    EXPECT_EQ(trace, (std::vector<QString>{"gone"})) << "no work resumed into the owner that went";
}

TEST(TaskScope, ASleepOnTheTokenEndsOnTimeWhileItsOwnerStays)
{
    test::FakeClock clock;
    std::vector<QString> trace;
    Uploader uploader(clock, trace);
    auto marker = std::make_shared<int>(1);
    const std::weak_ptr<int> held = marker;
    uploader.retryLater(std::move(marker));
    // One minute short of the hour, so the token must not end the sleep early; the next minute
    // completes it exactly.
    clock.advance(59min);
    EXPECT_TRUE(trace.empty());
    clock.advance(1min);
    EXPECT_EQ(trace, (std::vector<QString>{"retried"}));
    EXPECT_TRUE(held.expired());
}

TEST(TaskScope, AScreenThatGoesWhileItsDialogIsOpenFreesTheWorkWaitingOnIt)
{
    std::vector<QString> trace;
    auto screen = std::make_unique<AskingScreen>(trace);
    screen->show();
    auto marker = std::make_shared<int>(1);
    const std::weak_ptr<int> waiting = marker;
    QPointer<QDialog> dialog = screen->ask(std::move(marker));
    // The dialog is already open when ask() returns, because the task has run up to its wait.
    ASSERT_TRUE(dialog && dialog->isVisible());

    screen.reset();
    EXPECT_TRUE(waiting.expired());
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(trace, (std::vector<QString>{"gone"}));

    // While the screen stays, the dialog's answer is what the work gets.
    AskingScreen staying(trace);
    QDialog* open = staying.ask(std::make_shared<int>(2));
    open->done(QDialog::Accepted);
    // Accepted is 1. The answer is traced before done() returns, with no event loop run in
    // between.
    EXPECT_EQ(trace.back(), QStringLiteral("answer 1"));
}

TEST(Awaiting, ASignalAndADialogWithoutANestedLoop)
{
    QDialog dialog;
    // Queued before the wait starts and fired once events are processed, by which time the dialog
    // is being awaited.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
    EXPECT_EQ(test::runTask(awaitDialog(&dialog)), QDialog::Accepted);

    QTimer timer;
    timer.setSingleShot(true);
    timer.start(5);
    // The timer is passed as an argument, which is copied into the coroutine's frame, so the work
    // does not rely on the temporary lambda object.
    test::runTask([](QTimer* t) -> QCoro::Task<void> { co_await qCoro(t, &QTimer::timeout); }(&timer));
    EXPECT_FALSE(timer.isActive());
}
