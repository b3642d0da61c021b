/*
 * Checks how themes are built from presets and how themed widgets look and react under them. A
 * fixture installs the light paper theme before each widget test, and the backdrop tests extend it
 * with a scripted random source. Colours are judged by grabbing a widget and reading single
 * pixels. Movement is judged by setting an animation's time by hand, by asking right after a call,
 * or by running the event loop until a slide ends. The reduced-motion override outlives a single
 * test, so the fixture clears it after each one.
 */
#include "common_widgets/backdrop.h"
#include "common_widgets/backdrop_card.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/navigation_rail.h"
#include "common_widgets/pos_drawer.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "fake_clock.h"
#include "theme_test_helpers.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

PosTheme themeOf(const char* id, bool dark)
{
    return buildPosTheme(presetFor(id, dark).tokens());
}

QColor pixel(QWidget& widget, QPoint at)
{
    // grab() renders the widget with its children, so an overlay laid over a page shows in the
    // pixel read here.
    return widget.grab().toImage().pixelColor(at);
}

TEST(PosTheme, PagesArePaintedOnlyAtLight)
{
    EXPECT_EQ(themeOf("paper", false).palette.color(QPalette::Window), presetFor("paper", false).tokens()->canvas);
    // Alpha 0 means a dark page fills in nothing of its own, so what lies behind it stays visible.
    for (const char* id : {"slate", "midnight"})
        EXPECT_EQ(themeOf(id, true).palette.color(QPalette::Window).alpha(), 0) << id;
}

TEST(PosTheme, CarriesTheVeryTokensAndIsPure)
{
    const PosTokensPtr tokens = presetFor("dusk", true).tokens();
    const PosTheme theme = buildPosTheme(tokens);
    // The theme holds the same shared tokens it was given, so this compares pointers and not equal
    // copies.
    EXPECT_EQ(theme.tokens, tokens);
    EXPECT_TRUE(theme.dark);
    EXPECT_EQ(levelOf(theme), BrightnessLevel::dim);
    EXPECT_EQ(theme, buildPosTheme(tokens));
    EXPECT_FALSE(themeOf("paper", false).dark);
    // With no tokens to ask, the level falls back on the theme's dark flag.
    EXPECT_EQ(levelOf(PosTheme{nullptr, true, {}, {}}), BrightnessLevel::dark);
}

class ThemedWidgets : public ::testing::Test {
protected:
    void SetUp() override { m_controller.install(themeOf("paper", false)); }
    // Runs even when a test stops at a failed ASSERT, so a forced motion setting does not reach
    // the next test.
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }
    ThemeController m_controller;
};

TEST_F(ThemedWidgets, ChangeCrossFadesFromASnapshotAndBlendsTokens)
{
    QLabel page("Till");
    page.setAutoFillBackground(true);
    page.resize(200, 100);
    page.show();
    const PosTokensPtr paper = presetFor("paper", false).tokens();
    const PosTokensPtr midnight = presetFor("midnight", true).tokens();
    QSignalSpy changed(&m_controller, &ThemeController::themeChanged);

    m_controller.change(buildPosTheme(midnight));
    EXPECT_EQ(changed.size(), 1);   // applied once, not per frame
    ASSERT_TRUE(m_controller.transitioning());
    // The old look still covers the window at the start.
    EXPECT_TRUE(colourNear(pixel(page, {5, 5}), paper->canvas.rgba(), 2));

    // The animation's clock is moved by hand, so nothing here depends on real time. At 100 ms the
    // blend must equal an even mix of both token sets, which ties this step to the transition's
    // length and easing.
    m_controller.transition().setCurrentTime(100);
    const PosTokens half = m_controller.blendedTokens();
    EXPECT_EQ(half, paper->lerp(midnight.get(), 0.5));

    // No event loop runs between this step and the child count below, so the overlay has to be
    // gone by the time the animation reaches its end, not at some later deletion.
    m_controller.transition().setCurrentTime(ThemeController::kTransitionMs);
    EXPECT_FALSE(m_controller.transitioning());
    EXPECT_EQ(m_controller.blendedTokens(), *midnight);
    EXPECT_EQ(page.findChildren<QWidget*>().size(), 0);   // the overlay is gone
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(ThemedWidgets, SwitchFollowsItsState)
{
    PosSwitch toggle;
    toggle.resize(toggle.sizeHint());
    const PosTokensPtr t = presetFor("paper", false).tokens();
    EXPECT_TRUE(colourNear(pixel(toggle, {6, 16}), t->well.rgba(), 2));
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    // Read straight after the click with no wait, so the switch must already draw its checked
    // colour at this point.
    EXPECT_TRUE(colourNear(pixel(toggle, {6, 16}), t->accent.rgba(), 2));
}

// The theme's touch-sized tool buttons must not reach the icons a field carries itself: those
// sat low and the trailing one was cut at the field's edge.
TEST_F(ThemedWidgets, AFieldsOwnIconsSitCentredInsideIt)
{
    QLineEdit field;
    QAction* leading = field.addAction(QIcon(), QLineEdit::LeadingPosition);
    QAction* trailing = field.addAction(QIcon(), QLineEdit::TrailingPosition);
    field.resize(320, 48);
    field.show();
    // Lets pending show and layout events run before the icons' geometry is read.
    QCoreApplication::processEvents();
    for (QAction* action : {leading, trailing}) {
        QWidget* icon = nullptr;
        // An action's associated objects include the field it was added to as well as the small
        // widget that shows it, so the field itself is passed over.
        for (QObject* shown : action->associatedObjects())
            if (auto* widget = qobject_cast<QWidget*>(shown); widget && widget != &field)
                icon = widget;
        ASSERT_NE(icon, nullptr);
        const QRect at = icon->geometry();
        EXPECT_TRUE(field.rect().contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        // QRect centres are rounded to whole pixels, hence the allowance of one.
        EXPECT_LE(std::abs(at.center().y() - field.rect().center().y()), 1) << at.y() << " " << at.height();
    }
}

TEST_F(ThemedWidgets, RailAndSnackBarReactToClicks)
{
    NavigationRail rail;
    rail.addDestination({}, "Till");
    rail.addDestination({}, "Orders");
    rail.resize(80, 200);
    QSignalSpy railSpy(&rail, &NavigationRail::currentChanged);
    // The click point comes from the rail's own layout, so the test holds whatever size a
    // destination has. Index 1 is "Orders", the second one added.
    QTest::mouseClick(&rail, Qt::LeftButton, {}, rail.destinationRect(1).center());
    EXPECT_EQ(rail.currentIndex(), 1);
    EXPECT_EQ(railSpy.size(), 1);

    QWidget host;
    host.resize(600, 400);
    host.show();
    SnackBar snack(&host);
    snack.showMessage("Sale parked", "Undo");
    QSignalSpy actionSpy(&snack, &SnackBar::actionTriggered);
    // The message has to be shown first, since the action's rectangle is asked of the bar that
    // carries it. One click both reports the action and hides the bar.
    QTest::mouseClick(&snack, Qt::LeftButton, {}, snack.actionRect().center());
    EXPECT_EQ(actionSpy.size(), 1);
    EXPECT_FALSE(snack.isVisible());
}

TEST_F(ThemedWidgets, BottomSheetClosesOnItsScrim)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    BottomSheet sheet(&host);
    sheet.setContent(new QLabel("Options"));
    sheet.open();
    ASSERT_TRUE(sheet.isOpen());
    QTRY_VERIFY(!sheet.sliding());
    // QRect::bottom() is y + height - 1, so a panel flush with the 400 pixel host ends at 399.
    EXPECT_EQ(sheet.panel()->geometry().bottom(), host.height() - 1);
    // Ten pixels from the top is above the panel, so the press lands on the scrim.
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, {300, 10});
    EXPECT_FALSE(sheet.isOpen());
}

// The sheet and the drawer slide in from their edge over the motion's time and back out, and
// stand in place at once when the person asked for reduced motion.
TEST_F(ThemedWidgets, SheetAndDrawerSlideFromTheirEdgeUnlessMotionIsReduced)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    BottomSheet sheet(&host);
    sheet.setContent(new QLabel("Options"));
    PosDrawer drawer(&host);
    drawer.setContent(new QLabel("Menu"));
    // Both passes use the same sheet and drawer, so the first must have closed them fully before
    // the second opens them; the wait at the end of the loop sees to that.
    for (bool reduced : {false, true}) {
        ReducedMotion::setOverride(reduced);
        sheet.open();
        drawer.open();
        // Asked before the event loop runs again, so a slide has started but not moved, while
        // reduced motion has already finished.
        EXPECT_EQ(sheet.sliding(), !reduced);
        EXPECT_EQ(drawer.sliding(), !reduced);
        if (!reduced) {
            EXPECT_GT(sheet.panel()->geometry().bottom(), host.height() - 1);   // still below its place
            EXPECT_LT(drawer.panel()->x(), 0);
            EXPECT_EQ(sheet.shown(), 0.0);
        }
        QTRY_VERIFY(!sheet.sliding() && !drawer.sliding());
        EXPECT_EQ(sheet.panel()->geometry().bottom(), host.height() - 1);
        EXPECT_EQ(drawer.panel()->x(), 0);
        sheet.close();
        drawer.close();
        EXPECT_FALSE(sheet.isOpen());
        // Closed and hidden are separate states: isOpen() turns false at once, yet the sheet stays
        // visible while it slides out. With reduced motion both change together.
        EXPECT_EQ(sheet.isVisible(), !reduced);   // leaving
        QTRY_VERIFY(!sheet.isVisible() && !drawer.isVisible());
    }
}

class BackdropTest : public ThemedWidgets {
protected:
    // Callers declare the random source before the backdrop, so it is destroyed after it. The
    // callback builds the card and needs neither of its arguments.
    std::unique_ptr<Backdrop> make(test::ScriptedRandomSource& random)
    {
        auto backdrop = std::make_unique<Backdrop>(Oklch(0.5, 0.1, 205), random, [](Backdrop*, QVariantAnimation*) {
            return new BackdropCard(new QLabel("Sign in"), 320);
        });
        backdrop->resize(800, 600);
        return backdrop;
    }
};

TEST_F(BackdropTest, ReducedMotionShowsThePoolsInPlaceAtOnce)
{
    ReducedMotion::setOverride(true);
    // The scripted number picks the arrival: across these tests 0 gives bloom, 1 drift, 2 deepen
    // and 3 sweep.
    test::ScriptedRandomSource random({0});
    auto backdrop = make(random);
    backdrop->show();
    EXPECT_EQ(backdrop->arrival(), Arrival::bloom);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(backdrop->pool(i).opacity, 0.85, 1e-9);
        EXPECT_NEAR(backdrop->pool(i).radius, BackdropPools::kTargets[size_t(i)].radius, 1e-9);
    }
}

TEST_F(BackdropTest, APressEndsTheArrivalOnceAndOnlyOnce)
{
    ReducedMotion::setOverride(false);
    test::ScriptedRandomSource random({3});
    auto backdrop = make(random);
    backdrop->show();
    EXPECT_EQ(backdrop->arrival(), Arrival::sweep);
    ASSERT_EQ(backdrop->controller().state(), QAbstractAnimation::Running);
    // The second pool is still unseen when a sweep begins, which shows the arrival is at its start
    // before the press.
    EXPECT_EQ(backdrop->pool(1).opacity, 0);

    QLabel* label = backdrop->findChild<QLabel*>();
    // The press goes to a label inside the card, not to the backdrop, and must end the arrival all
    // the same.
    QTest::mousePress(label, Qt::LeftButton);
    EXPECT_EQ(backdrop->controller().state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(backdrop->progress(), 1.0);
    QTest::mouseRelease(label, Qt::LeftButton);
    QTest::mouseClick(backdrop.get(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(backdrop->progress(), 1.0);
}

TEST_F(BackdropTest, EachBackdropDrawsItsOwnArrival)
{
    ReducedMotion::setOverride(true);
    // One source serves both backdrops in turn, so the first takes 1 and the second takes 2.
    test::ScriptedRandomSource random({1, 2});
    auto first = make(random);
    first->show();
    auto second = make(random);
    second->show();
    EXPECT_EQ(first->arrival(), Arrival::drift);
    EXPECT_EQ(second->arrival(), Arrival::deepen);
    EXPECT_EQ(first->arrival(), Arrival::drift);   // chosen once per backdrop
}

}  // namespace
}  // namespace brelvo
