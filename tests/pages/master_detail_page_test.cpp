/*
 * Drives a MasterDetailPage with synthetic mouse input and a fake clock, then checks whether its
 * side panel is docked or floating, open or collapsed, and how wide. Each test creates a
 * PanelFixture and takes its pages from it, so the pages share one clock and one preferences file.
 * Motion moves on when that clock is advanced, so a test gives input, runs frames and then reads
 * the resting state. Pages are declared after the fixture and so are destroyed before the clock
 * they were given. Two parameterised suites cover drags and starting states; the remaining tests
 * follow single gestures, restarts, content changes and screenshots.
 */
#include "common_widgets/master_detail_page.h"
#include "common_widgets/panel_handle.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/theme_controller.h"
#include "core/storage/device_preferences.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "fake_clock.h"
#include "screen_check.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// One animation frame. The default 120 frames of runFrames() make 1920 ms of fake time, which the
// tests rely on to outlast a panel motion.
constexpr auto frame = std::chrono::milliseconds(16);

// Device preferences in a scratch file, read into the shared panel preferences as start-up does.
class PanelFixture {
public:
    PanelFixture() { restart(); }
    // The shared preferences are a process-wide slot, so it is emptied here, before the members
    // go, and one test's panel state cannot reach the next.
    ~PanelFixture() { PanelPrefs::setShared(nullptr); }

    // Builds a new preferences object on the same file and republishes it. A value survives this
    // call only by having reached the file, which is what the restart tests depend on.
    void restart()
    {
        preferences = std::make_shared<DevicePreferences>(QDir(dir.path()).filePath("device_preferences.ini"));
        PanelPrefs::setShared(PanelPrefs::fromShared(preferences));
    }

    std::unique_ptr<MasterDetailPage> page(int windowWidth, MasterDetailPage::Config config = {})
    {
        // Creates default content only where the test gave none. The labels are new for each call,
        // so two pages from one fixture never share a widget.
        if (!config.master)
            config.master = new QLabel(QStringLiteral("Orders"));
        if (!config.panel)
            config.panel = new QLabel(QStringLiteral("Order 1042"));
        auto shown = std::make_unique<MasterDetailPage>(config, clock);
        PosTokensContext::attach(shown.get(), presetFor(QStringLiteral("paper"), false).tokens());
        // The size is set before show(), so the page first appears at the width under test and not
        // at a default that could fall on the other side of the docking limit.
        shown->resize(windowWidth, 640);
        shown->show();
        return shown;
    }

    // Lets the running motion play out, frame by frame.
    void runFrames(int frames = 120)
    {
        for (int i = 0; i < frames; ++i)
            clock.advance(frame);
    }

    // Declared first, so the directory exists when the constructor opens the file in it, and is
    // deleted last, after the preferences object has been released.
    QTemporaryDir dir;
    test::FakeClock clock;
    std::shared_ptr<DevicePreferences> preferences;
};

// A mouse drag whose events carry timestamps 16 ms apart, so the release velocity is exact.
void drag(QWidget* target, double dx, double pixelsPerSecond)
{
    // The handle moves with the panel; the pointer's own path is fixed from where it pressed.
    const QPointF local(target->width() / 2.0, target->height() / 2.0);
    // Mapped once, before the press. Mapping again on each move would add the handle's own
    // movement to the pointer's and falsify the distance dragged.
    const QPointF origin = target->mapToGlobal(local);
    quint64 timestamp = 100000;
    const auto send = [&](QEvent::Type type, double offset, Qt::MouseButtons buttons) {
        const QPointF at = local + QPointF(offset, 0);
        const QPointF global = origin + QPointF(offset, 0);
        QMouseEvent event(type, at, global, global, Qt::LeftButton, buttons, Qt::NoModifier);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    // The distance covered in 16 ms, signed like dx: at 300 px/s it is 4.8 px. A drag of -400 then
    // takes ceil(83.3) = 84 moves, the last of them placed exactly on dx so that rounding never
    // changes the total.
    const double step = std::copysign(pixelsPerSecond * 0.016, dx);
    const int steps = int(std::ceil(std::abs(dx / step)));
    for (int i = 1; i <= steps; ++i) {
        timestamp += 16;
        send(QEvent::MouseMove, i == steps ? dx : step * i, Qt::LeftButton);
    }
    // The release comes 1 ms after the last move and at the same position, so the pointer has no
    // time to count as resting before it lets go.
    timestamp += 1;
    send(QEvent::MouseButtonRelease, dx, Qt::NoButton);
}

// One drag and the state expected once it has settled. A positive dx moves right, which narrows
// the panel; a negative one widens or opens it.
struct DragCase {
    const char* name;
    int windowWidth;
    bool startCollapsed;
    double dx;
    double pixelsPerSecond;
    bool collapsed;
    double width;         // the docked width afterwards
    double storedWidth;   // "side_panel_width" afterwards: a collapse keeps the width stored before
};

class PanelDrag : public ::testing::TestWithParam<DragCase> {};

// Performs one whole drag from the table, lets the motion finish and compares both the page and
// the stored preference.
TEST_P(PanelDrag, EndsWhereTheDistanceAndSpeedTakeIt)
{
    const DragCase& c = GetParam();
    PanelFixture f;
    if (c.startCollapsed) {
        // The flag has to be stored before the page is built, because the page takes its starting
        // state from it. The assertion below confirms that it did before any drag is made.
        PanelPrefs::shared()->setCollapsed(true);
    }
    auto page = f.page(c.windowWidth, {.rememberCollapsed = c.startCollapsed});
    ASSERT_EQ(page->isCollapsed(), c.startCollapsed);
    drag(page->handle(), c.dx, c.pixelsPerSecond);
    f.runFrames();
    EXPECT_EQ(page->isCollapsed(), c.collapsed);
    // Compared exactly: a settled motion must land on 0 or 1, not merely close to it.
    EXPECT_EQ(page->openness(), c.collapsed ? 0.0 : 1.0);
    EXPECT_FALSE(page->isArmed());
    EXPECT_DOUBLE_EQ(page->panelWidth(), c.width);
    // No case expects a width of 0, so a missing preference shows up as a failure here.
    EXPECT_EQ(f.preferences->getDouble("side_panel_width").value_or(0), c.storedWidth);
    // A docked, open panel takes its width from the master with no gap between them: in a 1000 px
    // window a 500 px panel leaves 500. A floating panel lies over the master, so the sum does not
    // apply there.
    if (page->isDocked() && !c.collapsed) {
        EXPECT_EQ(page->master()->width(), c.windowWidth - int(c.width));
    }
}

// Panels start at 320 and have a minimum of 280. Dragging 200 right asks for 120, which is 160
// below the minimum, and springs back to 280; dragging 250 asks for 70, which is 210 below, and
// collapses. Speed counts only once the minimum is reached: at 1500 px/s a 60 px drag asks for 260
// and collapses, while a 20 px drag stops at 300 and just resizes.
INSTANTIATE_TEST_SUITE_P(
    DockedAndFloating, PanelDrag,
    ::testing::Values(
        // Docked (window ≥ 600): left grows the panel up to half the window.
        DragCase{"DockedLeftGrowsToHalfTheWindow", 1000, false, -400, 300, false, 500, 500},
        DragCase{"DockedRightShrinks", 1000, false, 30, 300, false, 290, 290},
        DragCase{"DockedPastTheMinimumSpringsBackShortOfTheThreshold", 1000, false, 200, 300, false, 280, 280},
        DragCase{"DockedPastTheThresholdCollapses", 1000, false, 250, 300, true, 280, 320},
        DragCase{"DockedFlingAtTheMinimumWidthCollapses", 1000, false, 60, 1500, true, 280, 320},
        DragCase{"DockedFlingAboveTheMinimumOnlyResizes", 1000, false, 20, 1500, false, 300, 300},
        DragCase{"DockedCollapsedOpensPastTheThreshold", 1000, true, -130, 300, false, 320, 320},
        DragCase{"DockedCollapsedStaysShortOfIt", 1000, true, -100, 300, true, 320, 320},
        // Floating (window < 600): the panel is 90 % of the window and the remembered width stays.
        DragCase{"FloatingShortDragSpringsBack", 500, false, 150, 300, false, 320, 320},
        DragCase{"FloatingPastTheThresholdCloses", 500, false, 220, 300, true, 320, 320},
        DragCase{"FloatingFlingRightCloses", 500, false, 60, 1500, true, 320, 320},
        DragCase{"FloatingCollapsedFlingLeftOpens", 500, true, -40, 1500, false, 320, 320}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the state in the middle of a drag, which the table above cannot see, so the events are
// sent one by one with hand-picked timestamps.
TEST(MasterDetailPage, FollowsTheFingerAndArmsOnlyPastTheThreshold)
{
    PanelFixture f;
    auto page = f.page(1000);
    PanelHandle* handle = page->handle();
    const QPointF centre(handle->width() / 2.0, handle->height() / 2.0);
    const QPointF origin = handle->mapToGlobal(centre);
    const auto send = [&](QEvent::Type type, double offset, quint64 timestamp) {
        const QPointF at = centre + QPointF(offset, 0);
        const QPointF global = origin + QPointF(offset, 0);
        QMouseEvent event(type, at, global, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, 0, 1000);
    send(QEvent::MouseMove, 180, 1100);   // 320 - 180 = 140: 140 past the minimum
    EXPECT_DOUBLE_EQ(page->panelWidth(), 280);
    // Below the minimum the width holds at 280 and the openness falls instead: 140 of 280 missing
    // gives 0.5.
    EXPECT_DOUBLE_EQ(page->openness(), 1 - 140.0 / 280);
    EXPECT_FALSE(page->isArmed());
    // 320 - 241 = 79, which is 201 below the minimum and far enough to arm the collapse.
    send(QEvent::MouseMove, 241, 1200);
    EXPECT_TRUE(page->isArmed());
    EXPECT_TRUE(handle->showsInFull());
    send(QEvent::MouseMove, 180, 1300);   // back again: letting go now springs it open
    EXPECT_FALSE(page->isArmed());
    // The last move went left and the release adds no distance, so there is no rightward speed
    // that could pass for a fling. The page must count as open at once, before any frame has run.
    send(QEvent::MouseButtonRelease, 180, 1400);
    EXPECT_FALSE(page->isCollapsed());
    f.runFrames();
    EXPECT_EQ(page->openness(), 1.0);
}

// A starting situation and the state expected before any input. An empty storedWidth means that
// the file holds no width, as on a first run.
struct StartCase {
    const char* name;
    int windowWidth;
    bool collapsedWhenNarrow;
    std::optional<double> storedWidth;
    bool docked;
    double openness;
    double width;
};

class PanelStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(PanelStart, DocksFrom600AndReadsTheStoredWidth)
{
    const StartCase& c = GetParam();
    PanelFixture f;
    if (c.storedWidth) {
        // The temporary QSettings writes its value to the file when it is destroyed at the end of
        // this statement, so the restart that follows finds it.
        QSettings(f.dir.filePath("device_preferences.ini"), QSettings::IniFormat).setValue("side_panel_width", *c.storedWidth);
        f.restart();
    }
    auto page = f.page(c.windowWidth, {.collapsedWhenNarrow = c.collapsedWhenNarrow});
    EXPECT_EQ(page->isDocked(), c.docked);
    EXPECT_EQ(page->openness(), c.openness);
    EXPECT_EQ(page->panelWidth(), c.width);
    // A floating sheet is sized from the window and not from panelWidth(): at 599 it is
    // qRound(539.1) = 539 px, while the remembered width still reads 320.
    if (!c.docked && c.openness == 1) {
        EXPECT_EQ(page->sheet()->width(), qRound(c.windowWidth * 0.9));
    }
}

// 600 itself counts as wide, so collapsedWhenNarrow has no effect there, and 599 floats. A stored
// 200 is raised to the minimum of 280, but a stored 900 is kept in a 1000 px window although a
// drag would stop at 500.
INSTANTIATE_TEST_SUITE_P(
    Starts, PanelStart,
    ::testing::Values(StartCase{"FirstRunWide", 1000, false, std::nullopt, true, 1, 320},
                      StartCase{"Exactly600IsWide", 600, true, std::nullopt, true, 1, 320},
                      StartCase{"At599ItFloats", 599, false, std::nullopt, false, 1, 320},
                      StartCase{"NarrowStartsCollapsedWhenAsked", 599, true, std::nullopt, false, 0, 320},
                      StartCase{"StoredBelowTheMinimumReadsAsIt", 1000, false, 200, true, 1, 280},
                      StartCase{"StoredWideIsUsedAsStored", 1000, false, 900, true, 1, 900}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MasterDetailPage, WidthAndCollapsedStateSurviveARestart)
{
    PanelFixture f;
    {
        // At 1200 px half the window is 600, so the drag to 520 is not cut short as it would be at
        // 1000. The inner scope destroys this page before the restart.
        auto till = f.page(1200, {.rememberCollapsed = true});
        drag(till->handle(), -200, 300);   // 320 → 520
        f.runFrames();
        EXPECT_EQ(till->panelWidth(), 520);
        QTest::mouseDClick(till->handle(), Qt::LeftButton);
        f.runFrames();
        EXPECT_TRUE(till->isCollapsed());
    }
    f.restart();
    EXPECT_EQ(f.preferences->getDouble("side_panel_width"), 520);
    EXPECT_EQ(f.preferences->getBool("side_panel_collapsed"), true);
    // The flag was stored by a wide, docked page and must also hold for a narrow, floating one.
    auto narrowTill = f.page(500, {.rememberCollapsed = true});
    EXPECT_TRUE(narrowTill->isCollapsed());
    auto other = f.page(1200);   // a page that does not remember the flag opens
    EXPECT_FALSE(other->isCollapsed());
    EXPECT_EQ(other->panelWidth(), 520);
    EXPECT_EQ(other->master()->width(), 1200 - 520);
}

// The same handle reacts by state: while the panel is open a tap only hints and a double tap
// collapses, and once it is collapsed a single tap opens it.
TEST(MasterDetailPage, TapHintsDoubleTapAndScrimCollapse)
{
    PanelFixture f;
    auto page = f.page(1000);
    QTest::mouseClick(page->handle(), Qt::LeftButton);
    EXPECT_TRUE(page->handle()->isHinting());
    EXPECT_FALSE(page->isCollapsed());
    // Steps to 1 ms before the end and then onto it, so the hint must last its full duration and
    // no longer.
    f.clock.advance(PanelHandle::hintDuration - std::chrono::milliseconds(1));
    EXPECT_TRUE(page->handle()->isHinting());
    f.clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(page->handle()->isHinting());

    QTest::mouseDClick(page->handle(), Qt::LeftButton);
    f.runFrames();
    EXPECT_TRUE(page->isCollapsed());
    QTest::mouseClick(page->handle(), Qt::LeftButton);   // collapsed: a tap opens
    f.runFrames();
    EXPECT_EQ(page->openness(), 1.0);

    auto floating = f.page(500);
    // The floating panel covers the right 450 of 500 px, so x = 20 lies in the 50 px strip of
    // scrim left free beside it.
    QTest::mouseClick(floating->scrim(), Qt::LeftButton, {}, QPoint(20, 300));
    f.runFrames();
    EXPECT_TRUE(floating->isCollapsed());
    // Once closed, the scrim must let clicks through, or it would keep blocking the master under
    // it.
    EXPECT_TRUE(floating->scrim()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Taking the content away closes the panel without emptying it first, so the old widget has to
// outlive setPanel(nullptr) until the motion ends.
TEST(MasterDetailPage, RemovedContentStaysWhileClosingAndNewContentReopens)
{
    PanelFixture f;
    auto page = f.page(1000);
    QWidget* order = page->shownPanel();
    page->setPanel(nullptr);
    // Seven frames' worth of time, enough to be part of the way through closing but not at its
    // end.
    f.clock.advance(std::chrono::milliseconds(112));
    EXPECT_EQ(page->shownPanel(), order);
    EXPECT_GT(page->openness(), 0.0);
    EXPECT_LT(page->openness(), 1.0);
    f.runFrames();
    EXPECT_EQ(page->shownPanel(), nullptr);
    EXPECT_EQ(page->master()->width(), 1000);
    EXPECT_FALSE(page->handle()->isVisible());
    // Closing for lack of content is not a collapse by the user. If it set the flag, the next
    // content would arrive in a closed panel.
    EXPECT_FALSE(page->isCollapsed());

    page->setPanel(new QLabel(QStringLiteral("Order 1043")));
    f.runFrames();
    EXPECT_EQ(page->openness(), 1.0);
    EXPECT_TRUE(page->handle()->isVisible());
}

TEST(MasterDetailPage, ScreenshotsWithAStatusBannerInTwoPresets)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [id, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // Installed before any widget of this round is built and destroyed after them, since it is
        // declared first in the loop body.
        ThemeController theme;  // the picture shows what staff see
        theme.install(buildPosTheme(presetFor(QString::fromLatin1(id), dark).tokens()));
        PanelFixture f;
        const PosTokensPtr tokens = presetFor(QString::fromLatin1(id), dark).tokens();
        auto* master = new QWidget;
        auto* column = new QVBoxLayout(master);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(new StatusBanner(StatusTone::actionRequired,
                                           QStringLiteral("Two deliveries are waiting to be checked in."),
                                           {.title = QStringLiteral("Receiving"), .icon = std::nullopt, .selectable = false}));
        for (const char* line : {"Flat white  $5.50", "Ham and cheese toastie  $9.00", "Orange juice  $4.50"})
            column->addWidget(new QLabel(QString::fromUtf8(line)));
        column->addStretch();
        auto* panel = new QWidget;
        auto* panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(24, 16, 16, 16);
        panelColumn->addWidget(new QLabel(QStringLiteral("Order 1042")));
        panelColumn->addWidget(new StatusBanner(StatusTone::pass, QStringLiteral("Paid by card.")));
        panelColumn->addStretch();
        auto page = f.page(960, {.master = master, .panel = panel});
        // Replaces the light "paper" tokens that the fixture attaches to every page; without this
        // the dark round would mix two presets.
        PosTokensContext::attach(page.get(), tokens);
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, tokens->canvas);
        palette.setColor(QPalette::WindowText, tokens->ink);
        page->setPalette(palette);
        page->setAutoFillBackground(true);
        // Labels directly inside a banner are skipped, so they keep the colours that the banner
        // gives them for its tone.
        for (auto* label : page->findChildren<QLabel*>())
            if (!qobject_cast<StatusBanner*>(label->parentWidget()))
                label->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(tokens->ink.name()));
        QTest::mouseMove(page->handle());   // hovered: the handle shows in full
        // Ten frames are 160 ms of fake time, the same in each run, so the picture is always taken
        // at the same moment of any motion.
        f.runFrames(10);
        brelvo::test::expectScreenshot(*page, QStringLiteral("master_detail_%1").arg(QString::fromLatin1(id)));
    }
}

}  // namespace
}  // namespace brelvo
