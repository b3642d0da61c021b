/*
 * Checks the offline sentences, the placeholder's home button and the alert dialogs. An alert test
 * keeps the task that the show function returns, finds the dialog among the window's children,
 * presses something in it, and only then runs the task to read the answer. That answer has three
 * values: true for OK, false for the cancel button, and nullopt for a dismissal.
 */
#include "common_widgets/alert_dialog.h"
#include "common_widgets/empty_placeholder_widget.h"
#include "common_widgets/needs_internet.h"
#include "run_task.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

TEST(NeedsInternetText, ReadsTheOfflineSentenceWithOrWithoutAnAction)
{
    EXPECT_EQ(needsInternetText(), "This needs the internet. It will work again when you're back online.");
    // The action is placed right after "Can't", so it has to begin with a bare verb, as "show
    // vouchers" does.
    EXPECT_EQ(needsInternetText(QStringLiteral("show vouchers")), "Can't show vouchers while offline.");
    EXPECT_EQ(NeedsInternet(QStringLiteral("load this report"), true).text(), "Can't load this report while offline.");
}

TEST(EmptyPlaceholderWidget, GoHomeTakesTheWayHome)
{
    // Declared before the widget, so the counter the callback refers to outlives it.
    int wentHome = 0;
    EmptyPlaceholderWidget empty(QStringLiteral("No customers yet"), [&] { ++wentHome; });
    EXPECT_EQ(empty.homeButton()->text(), "Go Home");
    QTest::mouseClick(empty.homeButton(), Qt::LeftButton);
    EXPECT_EQ(wentHome, 1);
}

enum class Press { defaultButton, cancelButton, escape, tapOutside };

// One press and its outcome. closes tells whether that press alone ends the dialog; where it is
// false, answer is the result of the OK press that follows.
struct AlertCase {
    const char* name;
    // Without a text the dialog has no cancel button, and cancelButton() is null.
    std::optional<QString> cancelText;
    Press press;
    bool closes;
    std::optional<bool> answer;
};

class AlertDialogOutcome : public ::testing::TestWithParam<AlertCase> {};

TEST_P(AlertDialogOutcome, CompletesWithTheAnswerOfWhatWasPressed)
{
    const AlertCase& c = GetParam();
    QWidget window;
    window.resize(640, 480);
    window.show();
    // The dialog is already there when this call returns, before anything runs the task, so the
    // test can look it up and press it first.
    auto task = showAlertDialog(&window, QStringLiteral("Delete this sale?"), std::nullopt, c.cancelText);
    auto* dialog = window.findChild<AlertDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->defaultButton()->objectName(), "dialog-default-key");
    EXPECT_EQ(dialog->defaultButton()->text(), "OK");
    EXPECT_EQ(dialog->cancelButton() != nullptr, c.cancelText.has_value());
    switch (c.press) {
    case Press::defaultButton: QTest::mouseClick(dialog->defaultButton(), Qt::LeftButton); break;
    case Press::cancelButton: QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton); break;
    case Press::escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
    // The point (4, 4) is in the dialog's top left corner, away from the card in the middle, so
    // the click lands on the dialog itself.
    case Press::tapOutside: QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4)); break;
    }
    // A dialog that ignored the press must still be open. It is then closed with OK so that the
    // task has an answer to give: NoCancelIgnoresDismissal gets its true from this second press,
    // not from Escape.
    if (!c.closes) {
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(dialog->defaultButton(), Qt::LeftButton);
    }
    EXPECT_EQ(test::runTask(std::move(task)), c.answer);
}

// The cancel text decides what a dismissal does. Without it, Escape and a tap outside leave the
// alert open; with "Keep" they close it with nullopt, which stays distinct from the false of the
// cancel button.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AlertDialogOutcome,
    ::testing::Values(AlertCase{"OkIsYes", std::nullopt, Press::defaultButton, true, true},
                      AlertCase{"NoCancelIgnoresDismissal", std::nullopt, Press::escape, false, true},
                      AlertCase{"CancelIsNo", QStringLiteral("Keep"), Press::cancelButton, true, false},
                      AlertCase{"DismissalIsNothing", QStringLiteral("Keep"), Press::escape, true, std::nullopt},
                      AlertCase{"OkWithCancelIsYes", QStringLiteral("Keep"), Press::defaultButton, true, true},
                      AlertCase{"TapOutsideWithCancelIsNothing", QStringLiteral("Keep"), Press::tapOutside, true,
                                std::nullopt},
                      AlertCase{"NoCancelStaysOnATapOutside", std::nullopt, Press::tapOutside, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The alert sits inside its window: a scrim over the whole of it, the card centred on it.
TEST(AlertDialogOverlay, CoversItsWindowWithAScrimAndCentresTheCard)
{
    QWidget window;
    // The alert is asked for from this child, which never gets a size of its own, so the geometry
    // checks below show that the overlay covers the whole window and not just the widget passed
    // in.
    QWidget* inner = new QWidget(&window);
    window.resize(800, 600);
    window.show();
    auto task = showAlertDialog(inner, QStringLiteral("Void this sale?"), QStringLiteral("It cannot be undone."),
                                QStringLiteral("Keep"));
    auto* dialog = window.findChild<AlertDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->geometry(), window.rect());
    // Centres are whole pixels, so rounding may move the two apart; up to two pixels in total are
    // accepted.
    EXPECT_LE((dialog->card()->geometry().center() - window.rect().center()).manhattanLength(), 2);
    window.resize(1000, 700);
    // The test processes no events after the resize, so the overlay has to follow the window's new
    // size at once.
    EXPECT_EQ(dialog->geometry(), window.rect());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // An empty optional does not equal false, so this also tells the cancel button from a
    // dismissal.
    EXPECT_EQ(test::runTask(std::move(task)), false);
}

TEST(ShowExceptionAlertDialog, ShowsTheFailureTextWithOneOk)
{
    QWidget window;
    window.show();
    auto task = showExceptionAlertDialog(&window, QStringLiteral("Error"),
                                         std::make_exception_ptr(std::runtime_error("Printer not found")));
    auto* dialog = window.findChild<AlertDialog*>();
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    // The list must match exactly, so a further label would fail the test. The message is the
    // exception's what() text, and the button's "OK" is not included because a QPushButton is not
    // a QLabel.
    EXPECT_EQ(texts, (QStringList{"Error", "Printer not found"}));
    EXPECT_EQ(dialog->cancelButton(), nullptr);
    QTest::mouseClick(dialog->defaultButton(), Qt::LeftButton);
    test::runTask(std::move(task));
}

}  // namespace
}  // namespace brelvo
