/*
 * Asks the sign-out question on a shown page, answers it by cancelling, dismissing or accepting,
 * and counts how often the sign-out action ran.
 */
#include "layout/confirm_sign_out.h"

#include "common_widgets/alert_dialog.h"
#include "run_task.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

enum class Answer { cancel, dismiss, signOut };

// The dialog has to be up as soon as confirmSignOut returns its task, because it is looked up
// among the page's children right away. The task is run to its end only after the answer, and the
// count is read after that.
int signOutsAfter(Answer answer)
{
    QWidget page;
    page.show();
    int signedOut = 0;
    auto task = confirmSignOut(&page, [&signedOut]() -> QCoro::Task<void> {
        ++signedOut;
        co_return;
    });
    auto* question = page.findChild<AlertDialog*>();
    if (!question)
        throw std::logic_error("no question asked");
    EXPECT_EQ(question->windowTitle(), "Are you sure?");
    EXPECT_EQ(question->defaultButton()->text(), "Sign out");
    EXPECT_EQ(question->cancelButton()->text(), "Cancel");
    switch (answer) {
    case Answer::cancel: question->cancelButton()->click(); break;
    case Answer::dismiss: question->reject(); break;
    case Answer::signOut: question->defaultButton()->click(); break;
    }
    test::runTask(std::move(task));
    return signedOut;
}

TEST(SignOutQuestion, OnlyAYesSignsOut)
{
    EXPECT_EQ(signOutsAfter(Answer::cancel), 0);
    EXPECT_EQ(signOutsAfter(Answer::dismiss), 0);
    EXPECT_EQ(signOutsAfter(Answer::signOut), 1);
}

}  // namespace
}  // namespace brelvo
