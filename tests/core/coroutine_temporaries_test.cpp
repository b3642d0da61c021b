#include "fake_clock.h"
#include "run_task.h"

#include "exceptions/app_exception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;
using namespace std::chrono_literals;

// GCC 12 destroys a temporary of a co_await expression (here the lambda a std::function argument
// is made from) a second time when the awaited task fails: the project builds with clang 16,
// under which both forms below are sound. Under GCC 12 the first form leaves `liveCaptures` at -1.
namespace {
int liveCaptures = 0;

struct Capture {
    Capture() { ++liveCaptures; }
    Capture(const Capture&) { ++liveCaptures; }
    ~Capture() { --liveCaptures; }
};

QCoro::Task<int> refuseLater(Clock& clock, std::function<int()> change)
{
    co_await clock.sleep(1s);
    throw AppException(QStringLiteral("refused"));
    co_return change();
}
}  // namespace

TEST(CoroutineTemporaries, AFailedAwaitDestroysItsTemporariesOnce)
{
    test::FakeClock clock;
    const auto awaitedAsATemporary = [&]() -> QCoro::Task<void> {
        co_await refuseLater(clock, [held = Capture()] { return 1; });
    };
    const auto awaitedAsANamedTask = [&]() -> QCoro::Task<void> {
        QCoro::Task<int> refusing = refuseLater(clock, [held = Capture()] { return 1; });
        co_await std::move(refusing);
    };
    for (const auto& form : {std::function<QCoro::Task<void>()>(awaitedAsATemporary),
                             std::function<QCoro::Task<void>()>(awaitedAsANamedTask)}) {
        liveCaptures = 0;
        QCoro::Task<void> task = form();
        clock.advance(2s);
        EXPECT_THROW(test::runTask(std::move(task)), AppException);
        EXPECT_EQ(liveCaptures, 0);
    }
}
