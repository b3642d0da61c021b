/*
 * Sends keys, clicks and pastes to a window with the six-box code widget and an ordinary field,
 * then checks the code, the cursor, the callbacks and the focus. The code has no gaps: digits
 * behind a deleted one move left. The cursor runs from 0 to 6, where 6 means past the last box.
 * Keys go to the window and not to a widget, so the tests also cover what the code widget does
 * with them while nothing has focus.
 */
#include "common_widgets/otp_input_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A screen holding the code boxes and, below them, an ordinary text field.
struct OtpScreen {
    explicit OtpScreen(std::optional<QString> errorText = std::nullopt, std::function<void()> onSubmit = {})
    {
        auto* layout = new QVBoxLayout(&window);
        // The callbacks capture this, so the screen must not be moved once it is built.
        otp = new OtpInputWidget({[this](const QString& c) { changes.append(c); },
                                  [this](const QString& c) { completions.append(c); }, std::move(errorText),
                                  std::move(onSubmit)});
        other = new QLineEdit;
        layout->addWidget(otp);
        layout->addWidget(other);
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Keys arrive as the platform hands them to the window, whichever widget has focus.
    void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), key, mods);
    }

    void type(const QString& digits)
    {
        // The digit keys follow one another in Qt's enum, so '4' becomes Key_0 + 4. Only digits
        // may be passed, since digitValue() is -1 for other characters.
        for (QChar d : digits)
            key(Qt::Key(Qt::Key_0 + d.digitValue()));
    }

    QWidget window;
    OtpInputWidget* otp = nullptr;
    QLineEdit* other = nullptr;
    QStringList changes;
    QStringList completions;
};

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

// One row of the table: the first fields set the scene, keys holds the presses under test, and the
// fields from code on say what must be true afterwards.
struct KeyCase {
    const char* name;
    QString typedFirst;
    bool refused;                   // an error text is shown
    std::optional<int> clickedBox;  // clicked 3 pixels left of it
    bool unfocused;
    QString clipboard;
    std::vector<Key> keys;
    QString code;
    int cursor;
    int changes;                    // onChanged calls the keys caused
    bool fieldFocused;
};

class OtpKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(OtpKeys, EditTheBoxesAsStaffExpect)
{
    const KeyCase& c = GetParam();
    OtpScreen screen(c.refused ? std::optional<QString>(QStringLiteral("That code is not right")) : std::nullopt);
    ASSERT_TRUE(screen.otp->field()->hasFocus()) << "the field takes focus when first shown";
    screen.type(c.typedFirst);
    // Boxes are counted from 0, so box 2 holds the third digit.
    if (c.clickedBox) {
        const QRect box = screen.otp->boxRect(*c.clickedBox);   // just beside its left edge
        QTest::mouseClick(screen.otp->field(), Qt::LeftButton, {}, QPoint(box.left() - 3, box.center().y()));
    }
    // This has to come after the typing and the click, since a click on the field can give it
    // focus again.
    if (c.unfocused)
        screen.otp->field()->clearFocus();
    if (!c.clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(c.clipboard);
    // Drops the calls made while the scene was set, so that the count covers only the keys under
    // test.
    screen.changes.clear();
    for (const Key& k : c.keys)
        screen.key(k.key, k.mods);
    EXPECT_EQ(screen.otp->code(), c.code);
    EXPECT_EQ(screen.otp->cursor(), c.cursor);
    EXPECT_EQ(screen.changes.size(), c.changes) << screen.changes.join(',').toStdString();
    EXPECT_EQ(screen.otp->field()->hasFocus(), c.fieldFocused);
    EXPECT_EQ(screen.other->text(), QString()) << "no key reached the other field";
}

// Backspace on box 2 of 123456 takes out the 3, closes up to 12456 and steps to box 1; Delete on
// box 4 takes out the 5 and stays, with the 6 now under the cursor. End goes to box 5 even when
// only two digits are there. A digit typed over a full, refused code replaces it with a single
// change call, not one for clearing and one for the digit. Typing the digit already in a box moves
// on without a call.
INSTANTIATE_TEST_SUITE_P(
    Rules, OtpKeys,
    ::testing::Values(
        KeyCase{"SeventhDigitIsIgnored", "123456", false, {}, false, {}, {{Qt::Key_7}}, "123456", 6, 0, true},
        KeyCase{"SeventhDigitOverARefusedCodeStartsAgain", "123456", true, {}, false, {}, {{Qt::Key_7}}, "7", 1, 1, true},
        KeyCase{"BackspaceAfterTheSixthEmptiesIt", "123456", false, {}, false, {}, {{Qt::Key_Backspace}}, "12345", 5, 1, true},
        KeyCase{"BackspaceOnAClickedBoxEmptiesItAndMovesLeft", "123456", false, 2, false, {}, {{Qt::Key_Backspace}},
                "12456", 1, 1, true},
        KeyCase{"ClickBesideABoxCountsAsThatBox", "123456", false, 4, false, {}, {{Qt::Key_Delete}}, "12346", 4, 1, true},
        KeyCase{"DeleteEmptiesTheActiveBoxAndStays", "123456", false, {}, false, {}, {{Qt::Key_Home}, {Qt::Key_Delete}},
                "23456", 0, 1, true},
        KeyCase{"EndGoesToTheLastBox", "12", false, {}, false, {}, {{Qt::Key_End}}, "12", 5, 0, true},
        KeyCase{"HomeThenLeftStaysOnTheFirst", "12", false, {}, false, {}, {{Qt::Key_Home}, {Qt::Key_Left}}, "12", 0, 0, true},
        KeyCase{"RetypingTheSameDigitMovesOnQuietly", "123456", false, {}, false, {}, {{Qt::Key_Home}, {Qt::Key_1}},
                "123456", 1, 0, true},
        KeyCase{"DigitWhileUnfocusedFillsTheBoxAndFocuses", "", false, {}, true, {}, {{Qt::Key_4}}, "4", 1, 1, true},
        KeyCase{"AltDigitWhileUnfocusedIsIgnored", "", false, {}, true, {}, {{Qt::Key_4, Qt::AltModifier}}, "", 0, 0, false},
        KeyCase{"BackspaceWhileUnfocusedDeletes", "12", false, {}, true, {}, {{Qt::Key_Backspace}}, "1", 1, 1, true},
        KeyCase{"CtrlVWhileUnfocusedPastesTheDigits", "", false, {}, true, "code: 98-76", {{Qt::Key_V, Qt::ControlModifier}},
                "9876", 4, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OtpInput, APastedCodeAmongSpacesAndDashesCompletes)
{
    OtpScreen screen;
    QGuiApplication::clipboard()->setText(QStringLiteral("12 34-56"));
    screen.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(screen.otp->code(), "123456");
    // The whole paste is one change, not one for each digit.
    EXPECT_EQ(screen.changes, QStringList{"123456"});
    EXPECT_EQ(screen.completions, QStringList{"123456"});
    // Once the paste is taken, the line edit holds a zero-width space and no digits, so the code
    // has to be read from code() and not from the field's text.
    EXPECT_EQ(screen.otp->field()->text(), QString(QChar(0x200B))) << "the field is back at its marker";

    // The eight digits are cut to 123456, the code already there. The count at the end shows that
    // this paste does not complete the code a second time.
    QGuiApplication::clipboard()->setText(QStringLiteral("1234 5678"));
    screen.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(screen.otp->code(), "123456") << "only the first six digits count";

    // A short paste replaces the whole code instead of overwriting its first boxes, which would
    // have left 783456.
    QGuiApplication::clipboard()->setText(QStringLiteral("7-8"));
    screen.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(screen.otp->code(), "78");
    EXPECT_EQ(screen.otp->cursor(), 2);
    EXPECT_EQ(screen.changes.last(), "78");
    EXPECT_EQ(screen.completions.size(), 1);
}

TEST(OtpInput, DigitsTypedIntoAnotherFieldStayThere)
{
    OtpScreen screen;
    // The code widget picks up digits when nothing has focus, but a focused text field keeps its
    // own.
    screen.other->setFocus();
    screen.type(QStringLiteral("42"));
    EXPECT_EQ(screen.other->text(), "42");
    EXPECT_EQ(screen.otp->code(), QString());
}

TEST(OtpInput, EnterSubmitsOnlyWhenTheScreenAllowsIt)
{
    // Without an onSubmit callback, Enter has to leave the full code as it is.
    OtpScreen withoutSubmit;
    withoutSubmit.type(QStringLiteral("123456"));
    withoutSubmit.key(Qt::Key_Return);
    EXPECT_EQ(withoutSubmit.otp->code(), "123456");

    int submitted = 0;
    OtpScreen withSubmit(std::nullopt, [&] { ++submitted; });
    withSubmit.type(QStringLiteral("123456"));
    withSubmit.key(Qt::Key_Return);
    // Exactly one call: the sixth digit alone does not submit, only the Enter after it.
    EXPECT_EQ(submitted, 1);
}

}  // namespace
}  // namespace brelvo
