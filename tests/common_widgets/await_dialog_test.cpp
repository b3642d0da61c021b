// A dialog's wait ends once: with its answer from the event loop, or with nothing when the dialog
// goes before its caller has resumed, so the waiting work never outlives the window. A dialog
// that deletes itself on close still hands its answer over, and a file dialog its files.

#include "common_widgets/await_dialog.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/file_dialog_answer.h"

#include "base/async/start_detached.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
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

// A dialog marked to delete itself on close, answered by a click as a person answers it, with the
// event loop run as the app's runs it (deferred deletions included): the closing posts the
// deletion ahead of the resume, which once took the answer with it.
class SelfDeletingDialog : public ::testing::TestWithParam<const char*> {};

TEST_P(SelfDeletingDialog, StillAnswersAndGoesOnceAnswered)
{
    QWidget window;
    window.show();
    QPointer<QDialog> dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    new QVBoxLayout(dialog);
    dialog->layout()->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    auto result = std::make_shared<std::optional<int>>();
    const std::string which = GetParam();
    if (which == "awaitDialog")
        startDetached([dialog, result]() -> QCoro::Task<void> { *result = co_await awaitDialog(dialog.data()); });
    else
        startDetached([dialog, result]() -> QCoro::Task<void> {
            *result = (co_await awaitDialogOrItsEnd(dialog.data())).value_or(-1);
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 2000));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 2000));
    EXPECT_EQ(**result, int(QDialog::Accepted));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Waits, SelfDeletingDialog, ::testing::Values("awaitDialog", "awaitDialogOrItsEnd"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ChosenFiles, ReadsTheFilesBeforeTheDialogGoesAndNoneWhenCancelled)
{
    QTemporaryDir folder;
    for (const bool save : {true, false}) {
        QPointer<QFileDialog> dialog = new QFileDialog(nullptr, QStringLiteral("Save"), folder.path());
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        auto files = std::make_shared<std::optional<QStringList>>();
        startDetached([dialog, files]() -> QCoro::Task<void> { *files = co_await chosenFiles(dialog.data()); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 2000));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder.filePath("books.csv"));
        QTest::mouseClick(buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Cancel), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return files->has_value(); }, 2000));
        EXPECT_EQ(**files, save ? QStringList{folder.filePath("books.csv")} : QStringList{}) << save;
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));
    }
}

}  // namespace
}  // namespace brelvo
