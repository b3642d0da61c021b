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
    const struct {
        QString text;
        double step;
        QString after;
    } steps[] = {
        {"", 0.1, "0.1"}, {"", -0.1, "-0.1"}, {"4", 0.1, "4.1"},      {"4", -0.1, "3.9"}, {"4.0", 0.1, "4.1"},
        {"-0.1", 0.1, "0.0"}, {"3.46", 0.1, "3.6"}, {"-", 0.1, "0.1"}, {".", -0.1, "-0.1"}, {"-.", 0.1, "0.1"},
    };
    for (const auto& c : steps)
        EXPECT_EQ(TemperatureInputField::adjusted(c.text, c.step), c.after) << c.text.toStdString() << " " << c.step;

    TemperatureInputField field({QStringLiteral("Core temperature"), QStringLiteral("e.g. 4.5"), QString()});
    field.show();
    QLineEdit* box = field.box();
    const struct {
        QString typed;
        QString kept;
    } typing[] = {{"4.5.1", "4.5"}, {"12.3.4", "12.3"}, {"-3.2", "-3.2"}, {"-", "-"}, {"7a", "7"}, {"--1", "-"}};
    for (const auto& c : typing) {
        box->clear();
        box->insert(c.typed);   // one edit, as a paste is
        EXPECT_EQ(box->text(), c.kept) << c.typed.toStdString();
    }
    // Typed key by key, a second point and a letter are each dropped where they come.
    box->clear();
    QTest::keyClicks(box, QStringLiteral("4.5.b1"));
    EXPECT_EQ(box->text(), QStringLiteral("4.51"));
    // A letter in front of the number leaves nothing that reads from the start.
    box->setText(QStringLiteral("12"));
    box->setCursorPosition(0);
    QTest::keyClicks(box, QStringLiteral("x"));
    EXPECT_EQ(box->text(), QString());

    // The buttons write the text the caller reads; nothing is left selected.
    box->setText(QStringLiteral("4.0"));
    box->selectAll();
    field.upButton()->click();
    EXPECT_EQ(box->text(), QStringLiteral("4.1"));
    EXPECT_FALSE(box->hasSelectedText());
    field.downButton()->click();
    field.downButton()->click();
    EXPECT_EQ(box->text(), QStringLiteral("3.9"));
    EXPECT_EQ(field.findChild<QLabel*>(QStringLiteral("temperature-suffix"))->text(), QStringLiteral("°C"));
    EXPECT_FALSE(field.errorLabel()->isVisible());
    field.setErrorText(QStringLiteral("Required"));
    EXPECT_TRUE(field.errorLabel()->isVisible());
    EXPECT_EQ(box->placeholderText(), QStringLiteral("e.g. 4.5"));
    field.resize(320, field.sizeHint().height());
    QDir().mkpath(QStringLiteral(BRELVO_ARTIFACTS_DIR));
    field.grab().save(QStringLiteral(BRELVO_ARTIFACTS_DIR "/temperature_input.png"));
}

TEST(SignaturePad, SavesTheDrawingAsPngAndLeavingGivesNothing)
{
    QWidget window;
    window.resize(600, 500);
    window.show();

    // Two strokes from (10, 20) to (110, 70): the picture is their box and 3 on every side.
    std::optional<QByteArray> saved;
    bool done = false;
    auto signing = [&]() -> QCoro::Task<void> {
        saved = co_await showSignaturePad(&window, QStringLiteral("Signed off by"));
        done = true;
    };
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
    dialog->clearButton()->click();
    EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "cleared";
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(canvas, QPoint(60, 70));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(60, 70));
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(110, 30));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(110, 30));

    window.grab().save(QStringLiteral(BRELVO_ARTIFACTS_DIR "/signature_pad.png"));
    dialog->reject();   // what a press outside it asks
    EXPECT_TRUE(dialog->isVisible());
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(saved);
    const QImage picture = QImage::fromData(*saved, "PNG");
    EXPECT_EQ(picture.size(), QSize(106, 56));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_GE(picture.pixelColor(picture.width() / 2, picture.height() / 2).value(), 128)
        << "the middle of the box is not on a stroke";
    EXPECT_LT(picture.pixelColor(3, 3).value(), 128) << "the first point lands at 3, 3";

    // Cancel gives nothing.
    done = false;
    QCoro::Task<void> again = signing();
    auto* second = window.findChildren<SignaturePadDialog*>().last();
    ASSERT_TRUE(test::waitUntil([&] { return second->isVisible(); }));
    QTest::mousePress(second->canvas(), Qt::LeftButton, {}, QPoint(30, 30));
    second->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(saved, std::nullopt);
    EXPECT_EQ(SignatureCanvas::png({}), std::nullopt);
}

}  // namespace
}  // namespace brelvo
