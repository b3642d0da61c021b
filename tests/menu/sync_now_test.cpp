/*
 * Hands runSyncNow steps that write down their names, one of which can be made to throw, and
 * checks which of them ran and in what order.
 */
#include "core/sync/sync_now.h"

#include "run_task.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

struct Steps {
    QStringList ran;
    QString failing;

    // The returned function points back at this object, so Steps has to outlive the run. The name
    // is noted before the throw, so a failing step is listed too.
    std::function<QCoro::Task<void>()> step(QString name)
    {
        return [this, name]() -> QCoro::Task<void> {
            ran << name;
            if (name == failing)
                throw std::runtime_error(name.toStdString() + " failed");
            co_return;
        };
    }

    SyncNowSteps all()
    {
        // Three steps are tasks and two are plain functions; `failing` has an effect on the tasks
        // alone.
        return {step("recheck"), step("moveLeftoverUploads"), step("forceRetryPending"),
                [this] { ran << "requestRefresh"; }, [this] { ran << "dropDiagnostic"; }};
    }
};

TEST(SyncNow, RunsEveryStepInOrder)
{
    Steps steps;
    test::runTask(runSyncNow(steps.all()));
    EXPECT_EQ(steps.ran, (QStringList{"recheck", "moveLeftoverUploads", "forceRetryPending", "requestRefresh",
                                      "dropDiagnostic"}));
}

TEST(SyncNow, LeftoverUploadsThatWillNotMoveDoNotStopTheRun)
{
    Steps steps;
    steps.failing = "moveLeftoverUploads";
    test::runTask(runSyncNow(steps.all()));
    EXPECT_EQ(steps.ran.last(), "dropDiagnostic");
}

TEST(SyncNow, AFailedRetryEndsTheRunAndIsReported)
{
    Steps steps;
    steps.failing = "forceRetryPending";
    EXPECT_THROW(test::runTask(runSyncNow(steps.all())), std::runtime_error);
    // The failed retry is the last entry: neither requestRefresh nor dropDiagnostic runs after it.
    EXPECT_EQ(steps.ran, (QStringList{"recheck", "moveLeftoverUploads", "forceRetryPending"}));
}

}  // namespace
}  // namespace brelvo
