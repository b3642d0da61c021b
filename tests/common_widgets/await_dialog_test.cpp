// A dialog's wait ends once: with its answer from the event loop, or with nothing when the dialog
// goes before its caller has resumed, so the waiting work never outlives the window.

#include "common_widgets/await_dialog_or_its_end.h"

#include "base/async/start_detached.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

struct DialogEnd {
    const char* name;
    bool answer;          // the dialog is accepted first
    bool destroyAtOnce;   // then destroyed before the event loop runs again
    std::optional<int> expected;
};

class AwaitDialogOrItsEnd : public ::testing::TestWithParam<DialogEnd> {};

TEST_P(AwaitDialogOrItsEnd, EndsOnceWithTheAnswerOrWithNothingWhenTheDialogGoesFirst)
{
    const DialogEnd& end = GetParam();
    auto window = std::make_unique<QWidget>();
    QPointer<QDialog> dialog = new QDialog(window.get());
    auto result = std::make_shared<std::optional<std::optional<int>>>();
    startDetached([dialog, result]() -> QCoro::Task<void> { *result = co_await awaitDialogOrItsEnd(dialog.data()); });
    EXPECT_FALSE(result->has_value());
    if (end.answer) {
        dialog->accept();
        EXPECT_FALSE(result->has_value());   // the answer comes from the event loop
    }
    if (end.destroyAtOnce) {
        window.reset();
        ASSERT_TRUE(result->has_value());   // inside the destruction, not later
    }
    ASSERT_TRUE(test::waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(**result, end.expected);
    QCoreApplication::processEvents();
    EXPECT_EQ(**result, end.expected);   // a queued answer arriving late changes nothing
}

INSTANTIATE_TEST_SUITE_P(Ends, AwaitDialogOrItsEnd,
                         ::testing::Values(DialogEnd{"Answered", true, false, int(QDialog::Accepted)},
                                           DialogEnd{"GoneUnanswered", false, true, std::nullopt},
                                           DialogEnd{"GoneWithItsAnswerQueued", true, true, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelvo
