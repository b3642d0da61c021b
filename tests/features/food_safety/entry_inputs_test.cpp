/*
 * Tests two input widgets by driving them as a user would, with clicks, key presses and mouse
 * strokes, and then reading what they hold. The temperature field is checked through the text in
 * its box and its error line. The signature pad is opened by a coroutine that ends when the dialog
 * closes, so the tests wait for a flag before looking at the picture. Both save a screenshot to
 * the artifacts directory.
 */
#include "artifacts.h"
#include "run_task.h"

#include "features/food_safety/ui/signature_pad.h"
#include "features/food_safety/ui/temperature_input_field.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(TemperatureInput, StepsByATenthAndKeepsOnlyALeadingNumber)
{
    TemperatureInputField field({QStringLiteral("Core temperature"), QStringLiteral("e.g. 4.5"), QString()});
    field.show();
    QLineEdit* box = field.box();
    // Each row starts from `before` and presses a button or types `typed` (one edit, as a paste
    // is; key by key with `keys`).
    enum Act { up, down, paste, keys };
    // A lone sign or point counts as 0 when a button is pressed, and the result has one decimal:
    // 3.46 goes to 3.56 and reads 3.6, and -0.1 goes up to 0.0 without a minus. A paste is cut at
    // the first character that does not fit, so 4.5.1 gives 4.5. Typing refuses single keys
    // instead: in 4.5.b1 the second point and the b are dropped and the 1 is accepted, which gives
    // 4.51.
    const struct {
        QString before;
        Act act;
        QString typed;
        QString after;
    } rows[] = {
        {"", up, {}, "0.1"},         {"", down, {}, "-0.1"},      {"4", up, {}, "4.1"},
        {"4", down, {}, "3.9"},      {"4.0", up, {}, "4.1"},      {"-0.1", up, {}, "0.0"},
        {"3.46", up, {}, "3.6"},     {"-", up, {}, "0.1"},        {".", down, {}, "-0.1"},
        {"-.", up, {}, "0.1"},       {"", paste, "12.3.4", "12.3"}, {"", paste, "4.5.1", "4.5"},
        {"", paste, "-3.2", "-3.2"}, {"", paste, "-", "-"},       {"", paste, "7a", "7"},
        {"", paste, "--1", "-"},     {"", keys, "4.5.b1", "4.51"},
    };
    for (const auto& row : rows) {
        box->setText(row.before);
        // Selects the text first, so the later check that a button press leaves no selection has
        // something to disprove.
        box->selectAll();
        switch (row.act) {
        case up: field.upButton()->click(); break;
        case down: field.downButton()->click(); break;
        case paste:
            box->clear();
            // insert puts the whole text in as one edit, so the field sees all of it at once.
            box->insert(row.typed);
            break;
        case keys:
            box->clear();
            QTest::keyClicks(box, row.typed);
            break;
        }
        EXPECT_EQ(box->text(), row.after) << row.before.toStdString() << " / " << row.typed.toStdString();
        if (row.act == up || row.act == down)
            EXPECT_FALSE(box->hasSelectedText()) << "a nudge leaves nothing selected";
    }
    // A letter in front of the number leaves nothing that reads from the start.
    box->setText(QStringLiteral("12"));
    // Puts the x in front of 12. The text then has no leading number, and nothing is kept, not
    // even the digits.
    box->setCursorPosition(0);
    QTest::keyClicks(box, QStringLiteral("x"));
    EXPECT_EQ(box->text(), QString());

    EXPECT_EQ(field.findChild<QLabel*>(QStringLiteral("temperature-suffix"))->text(), QStringLiteral("°C"));
    EXPECT_FALSE(field.errorLabel()->isVisible());
    field.setErrorText(QStringLiteral("Required"));
    EXPECT_TRUE(field.errorLabel()->isVisible());
    EXPECT_EQ(box->placeholderText(), QStringLiteral("e.g. 4.5"));

    // The caller's check runs over the text, and a caller's own decoration shows no error line.
    TemperatureInputField checked({.validator = [](const QString& text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional(QStringLiteral("Required")) : std::nullopt;
    }});
    checked.show();
    EXPECT_FALSE(checked.validate());
    EXPECT_EQ(checked.errorLabel()->text(), "Required");
    // The button writes 0.1 into the empty box, so the same check now passes and its message goes
    // away.
    checked.upButton()->click();
    EXPECT_TRUE(checked.validate());
    EXPECT_FALSE(checked.errorLabel()->isVisible());
    TemperatureInputField walk({.errorText = "Too warm", .decoration = TemperatureDecoration{.label = "Temperature"}});
    walk.show();
    EXPECT_FALSE(walk.errorLabel()->isVisible());
    EXPECT_EQ(walk.findChild<QLabel*>(QStringLiteral("temperature-label"))->text(), "Temperature");
    field.resize(320, field.sizeHint().height());
    // The directory has to exist first, as saving an image does not create it.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    field.grab().save(BRELVO_ARTIFACTS_DIR + "/temperature_input.png");
}

TEST(SignaturePad, SavesTheDrawingAsPngAndLeavingGivesNothing)
{
    QWidget window;
    window.resize(600, 500);
    window.show();

    // Two strokes from (10, 20) to (110, 70): the picture is their box and 3 on every side.
    std::optional<QByteArray> saved;
    bool done = false;
    // The coroutine uses its captures through this lambda object, so the lambda must stay alive
    // until each task started from it has finished. Calling a temporary lambda here would leave it
    // with dangling references.
    auto signing = [&]() -> QCoro::Task<void> {
        saved = co_await showSignaturePad(&window, QStringLiteral("Signed off by"));
        done = true;
    };
    // The task runs at once up to its first wait, so the dialog can be looked up on the next line.
    QCoro::Task<void> running = signing();
    auto* dialog = window.findChild<SignaturePadDialog*>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("signature-pad-title"))->text(), QStringLiteral("Signed off by"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "nothing drawn yet";
    SignatureCanvas* canvas = dialog->canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(canvas, QPoint(60, 70));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(60, 70));
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    // Clearing removes the stroke and disables saving again, so the same stroke is drawn once more
    // below.
    dialog->clearButton()->click();
    EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "cleared";
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(canvas, QPoint(60, 70));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(60, 70));
    // The second stroke is a single point. With it the drawing spans x from 10 to 110 and y from
    // 20 to 70.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(110, 30));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(110, 30));

    window.grab().save(BRELVO_ARTIFACTS_DIR + "/signature_pad.png");
    dialog->reject();   // what a press outside it asks
    EXPECT_TRUE(dialog->isVisible());
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(saved);
    const QImage picture = QImage::fromData(*saved, "PNG");
    // A box of 100 by 50, plus 3 on both sides, gives 106 by 56.
    EXPECT_EQ(picture.size(), QSize(106, 56));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white));
    // The middle, (53, 28), is (60, 45) on the canvas. The diagonal passes x = 35 at that height,
    // so a dark pixel here would mean that the strokes were joined or the box filled.
    EXPECT_GE(picture.pixelColor(picture.width() / 2, picture.height() / 2).value(), 128)
        << "the middle of the box is not on a stroke";
    EXPECT_LT(picture.pixelColor(3, 3).value(), 128) << "the first point lands at 3, 3";

    // Cancel gives nothing.
    done = false;
    // saved still holds the first picture, so finding it empty afterwards proves that cancelling
    // handed back nothing.
    QCoro::Task<void> again = signing();
    // Earlier dialogs may still be children of the window; the newest is last.
    auto* second = window.findChildren<SignaturePadDialog*>().last();
    ASSERT_TRUE(test::waitUntil([&] { return second->isVisible(); }));
    // Something is drawn before cancelling, so the empty result cannot be put down to an empty
    // canvas.
    QTest::mousePress(second->canvas(), Qt::LeftButton, {}, QPoint(30, 30));
    second->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(saved, std::nullopt);
    // Without strokes there is no box to draw, so there is no picture either.
    EXPECT_EQ(SignatureCanvas::png({}), std::nullopt);

    // One dot: a 6 × 6 picture, white at its edges, the dot in its middle.
    done = false;
    QCoro::Task<void> dotted = signing();
    auto* third = window.findChildren<SignaturePadDialog*>().last();
    ASSERT_TRUE(test::waitUntil([&] { return third->isVisible(); }));
    QTest::mousePress(third->canvas(), Qt::LeftButton, {}, QPoint(40, 25));
    QTest::mouseRelease(third->canvas(), Qt::LeftButton, {}, QPoint(40, 25));
    third->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(saved);
    const QImage dot = QImage::fromData(*saved, "PNG");
    ASSERT_EQ(dot.size(), QSize(6, 6));
    for (const QPoint corner : {QPoint(0, 0), QPoint(5, 0), QPoint(0, 5), QPoint(5, 5)})
        EXPECT_EQ(dot.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
    // The dot's centre is at (3, 3), the corner where these four pixels meet, so all of them must
    // be dark.
    for (const QPoint middle : {QPoint(2, 2), QPoint(3, 3), QPoint(2, 3), QPoint(3, 2)})
        EXPECT_LT(dot.pixelColor(middle).value(), 128) << middle.x() << "," << middle.y();
}

}  // namespace
}  // namespace brelvo
