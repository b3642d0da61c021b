/*
 * Checks that the role and tone set on a label hold against the theme's style sheet. The themed
 * tests install a theme through ThemeController, set the role, show the widget and read back the
 * font and palette that Qt resolved; a change of theme, role or tone follows, and the values are
 * read again. The last test clears the application's sheet instead. Expected values come from the
 * tokens, from styleOf() or from a few pinned numbers.
 */
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/text_role.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The sheet carries eight bits a channel; tokens keep sixteen.
QRgb textColour(const QWidget& widget)
{
    return widget.palette().color(widget.foregroundRole()).rgb();
}

// The expected colour is a function because one case is evaluated on two themes, paper and
// midnight.
struct ToneCase {
    TextTone tone;
    std::function<QColor(const PosTokens&)> expected;
};

class TextToneAcrossThemes : public ::testing::TestWithParam<ToneCase> {};

TEST_P(TextToneAcrossThemes, ALabelTakesTheColourOfTheThemeItChangesTo)
{
    const PosTokensPtr paper = presetFor("paper", false).tokens();
    const PosTokensPtr midnight = presetFor("midnight", true).tokens();
    ThemeController controller;
    controller.install(buildPosTheme(paper));
    QLabel label("Out of stock");
    setTextRole(&label, TextRole::bodyMedium, GetParam().tone);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    EXPECT_EQ(textColour(label), GetParam().expected(*paper).rgb());

    // setTextRole() is not called again, so the label has to take the new colour from the theme
    // change alone.
    controller.change(buildPosTheme(midnight));
    EXPECT_EQ(textColour(label), GetParam().expected(*midnight).rgb());
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), styleOf(TextRole::bodyMedium).pixelSize);
    // Guards the test itself: if both themes gave this tone one colour, a label that never changed
    // would pass the check above.
    EXPECT_NE(GetParam().expected(*paper).rgb(), GetParam().expected(*midnight).rgb());
}

INSTANTIATE_TEST_SUITE_P(
    Tones, TextToneAcrossThemes,
    ::testing::Values(ToneCase{TextTone::danger, [](const PosTokens& t) { return t.danger; }},
                      ToneCase{TextTone::muted, [](const PosTokens& t) { return t.inkMuted; }},
                      ToneCase{TextTone::accent, [](const PosTokens& t) { return t.accent; }},
                      ToneCase{TextTone::barInk, [](const PosTokens& t) { return t.barInk; }},
                      ToneCase{TextTone::statusFail,
                               [](const PosTokens& t) { return StatusToneX::solveFor(StatusTone::fail, t)->text; }}),
    [](const auto& info) { return nameOf(info.param.tone).toStdString(); });

class TextRoles : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so linen is installed afresh each time. As a
    // member, the controller lives until the test body has ended.
    void SetUp() override { m_controller.install(buildPosTheme(presetFor("linen", false).tokens())); }
    ThemeController m_controller;
};

// Inside a dialog, whose labels the sheet sets at its own size, every role keeps its own.
TEST_F(TextRoles, EveryRoleHoldsItsSizeAndWeightAgainstTheDialogsDefault)
{
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    std::vector<std::pair<TextRole, QLabel*>> labels;
    // Walks the enum by number, which needs its values to be contiguous. A role placed before
    // headlineMedium or after menuBadge would not be tested.
    for (int r = int(TextRole::headlineMedium); r <= int(TextRole::menuBadge); ++r) {
        auto* label = new QLabel(QStringLiteral("Role %1").arg(r));
        setTextRole(label, TextRole(r));
        // The layout gives the label to the dialog, so the plain pointers kept in the vector are
        // good only while the dialog lives.
        column->addWidget(label);
        labels.emplace_back(TextRole(r), label);
    }
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    m_controller.change(buildPosTheme(presetFor("espresso", true).tokens()));   // polishes them all again
    for (const auto& [role, label] : labels) {
        EXPECT_EQ(QFontInfo(label->font()).pixelSize(), styleOf(role).pixelSize) << nameOf(role).toStdString();
        EXPECT_EQ(label->font().weight(), styleOf(role).weight) << nameOf(role).toStdString();
    }
}

TEST_F(TextRoles, ASecondCallOnAShownWidgetChangesItAtOnce)
{
    QLabel label("Stock low");
    setTextRole(&label, TextRole::bodySmall, TextTone::muted);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    const PosTokens& t = *presetFor("linen", false).tokens();
    EXPECT_EQ(textColour(label), t.inkMuted.rgb());

    // No events are processed between this call and the checks, so the call itself has to apply
    // the new look. The last argument replaces the role's own weight.
    setTextRole(&label, TextRole::titleLarge, TextTone::danger, QFont::Bold);
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 22);
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    EXPECT_EQ(textColour(label), t.danger.rgb());

    // Dropping the tone returns the label to the theme's ink but leaves the role alone, so the
    // size stays at 22.
    setTextTone(&label, TextTone::inherit);
    EXPECT_EQ(textColour(label), t.ink.rgb());
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 22);
}

// The start-up failure page can show before any theme is installed.
TEST(TextRoleWithoutTheme, TheSizeAndWeightHoldWithNoSheet)
{
    // The sheet belongs to the whole application, so it is kept here and put back for the tests
    // that follow.
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());
    QLabel label("Brelvo could not start");
    setTextRole(&label, TextRole::titleLarge, TextTone::danger, QFont::Bold);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    // Only size and weight are compared: with the sheet cleared, there are no tokens here to say
    // what danger should look like.
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 22);
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    qApp->setStyleSheet(sheet);
}

}  // namespace
}  // namespace brelvo
