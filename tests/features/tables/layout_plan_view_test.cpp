/*
 * Drives the plan view of a restaurant layout through real widget events and compares the
 * resulting zoom, shift and text scale with numbers worked out by hand. A fixture owns a fake
 * clock, a list of tapped table ids and the view; a test shows a plan at a known size, lets the
 * event queue run, then clicks, drags, zooms or resizes. The transform maps from the content
 * rectangle's top left corner, not from the plan's origin, so a plan position must have that
 * corner subtracted before it is mapped. The last test renders screenshots in two themes.
 */
#include "features/tables/ui/layout_plan_view.h"

#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/tables/model/layout_geometry.h"
#include "fake_clock.h"
#include "screen_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

Layout planOf(QString id, QList<RestaurantTable> tables, QList<LayoutObject> objects = {}, QList<LayoutLabel> labels = {})
{
    return Layout{.id = std::move(id), .name = "Dining room", .tables = std::move(tables), .objects = std::move(objects),
                  .labels = std::move(labels)};
}

RestaurantTable table(QString id, double x, double y, double width = 80, double height = 80)
{
    // The id is copied, not moved, because the name on the same line is built from it.
    return RestaurantTable{.id = id, .name = "Table " + id, .x = x, .y = y, .width = width, .height = height, .seats = 4};
}

::testing::AssertionResult near(const PlanTransform& actual, const PlanTransform& expected)
{
    // Zoom is held to a tighter tolerance than the shift, since the shift is in view pixels and a
    // zoom error is multiplied by the content's size.
    const bool same = std::abs(actual.zoom - expected.zoom) < 1e-9 && std::abs(actual.shift.x() - expected.shift.x()) < 1e-6
                      && std::abs(actual.shift.y() - expected.shift.y()) < 1e-6;
    if (same)
        return ::testing::AssertionSuccess();
    // Both transforms go into the message, as a bare EXPECT_TRUE would only say that they
    // differed.
    return ::testing::AssertionFailure() << "zoom " << actual.zoom << " at (" << actual.shift.x() << ", "
                                         << actual.shift.y() << "), expected zoom " << expected.zoom << " at ("
                                         << expected.shift.x() << ", " << expected.shift.y() << ")";
}

class PlanView : public ::testing::Test {
protected:
    // Pins motion on whatever the machine's setting, because one test steps through the fit
    // animation. TearDown lifts the override again so that it can't leak into later tests.
    void SetUp() override { ReducedMotion::setOverride(false); }
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }

    // Shown at 800 × 600 and fitted.
    void show(const Layout& plan)
    {
        view.setPlan(plan);
        view.resize(800, 600);
        view.show();
        settle();
    }
    void settle()
    {
        // Handling one event can post another, so a single pass may leave follow-up work in the
        // queue.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // The order of these members matters: the view is built from the clock and its callback
    // appends to the list, so both must be constructed before the view and outlive it.
    test::FakeClock clock;
    QList<QString> taps;
    LayoutPlanView view{clock, [this](const RestaurantTable& tapped) { taps.append(tapped.id); }};
};

TEST(PlanGeometry, TextGrowsBelowThreeQuartersZoomAndTheContentIsGrownBy40)
{
    // The expected scale is 0.75 / zoom rounded to one decimal and never below 1: 0.75 / 0.7 is
    // 1.07, giving 1.1, while zoom 2 stays at 1.
    const std::pair<double, double> cases[] = {{0.5, 1.5}, {0.3, 2.5}, {0.7, 1.1}, {0.75, 1}, {2, 1}};
    for (const auto& [zoom, scale] : cases)
        EXPECT_DOUBLE_EQ(planTextScale(zoom), scale) << "at zoom " << zoom;

    EXPECT_EQ(planContentRect(Layout{}), kLayoutStartViewport.adjusted(-40, -40, 40, 40));
    EXPECT_EQ(planContentRect(planOf("p", {table("1", 1000, 800)})), QRectF(960, 760, 160, 160));
}

TEST_F(PlanView, ASmallTableIsCentredAtNoMoreThan1point6AndAnEmptyPlanShowsTheStartViewport)
{
    show(planOf("p", {table("1", 1000, 800)}));
    // The content is 160 × 160, which would fit at 600 / 160 = 3.75, so the 1.6 limit applies. It
    // then covers 256 pixels, leaving (800 - 256) / 2 = 272 and (600 - 256) / 2 = 172 on either
    // side.
    EXPECT_TRUE(near(view.transform(), PlanTransform{1.6, QPointF(272, 172)}));
    EXPECT_EQ(view.textScale(), 1);

    view.setPlan(Layout{.id = "empty"});
    settle();
    // The height is the tighter side: the start viewport with its 40 on either side is 980 high.
    // At about 0.612 the text scale is 0.75 / 0.612 = 1.22, rounded to 1.2.
    EXPECT_NEAR(view.transform().zoom, 600.0 / 980, 1e-9);
    EXPECT_EQ(view.textScale(), 1.2);
    EXPECT_FALSE(view.moved());
    EXPECT_FALSE(view.showAllButton()->isVisible());
}

TEST_F(PlanView, ATapReportsTheTableAndADragPansInstead)
{
    show(planOf("p", {table("1", 1000, 800), table("2", 1200, 800)}));
    // The second table's centre lies at (280, 80) from the content's corner. The 360 × 160 content
    // is shown at 1.6 and shifted by (112, 172), so the click lands at (560, 300).
    const QPointF second = view.transform().map(QPointF(1240, 840) - view.contentRect().topLeft());
    QTest::mouseClick(&view, Qt::LeftButton, {}, second.toPoint());
    EXPECT_EQ(taps, QList<QString>{"2"});
    EXPECT_FALSE(view.moved());

    const QPointF before = view.transform().shift;
    QTest::mousePress(&view, Qt::LeftButton, {}, second.toPoint());
    QTest::mouseMove(&view, (second + QPointF(-60, -20)).toPoint());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, (second + QPointF(-60, -20)).toPoint());
    // The press began on a table, yet the count is still the one from the click before: a drag
    // must not also report a tap.
    EXPECT_EQ(taps.size(), 1);
    // The shift follows the pointer pixel for pixel, without being scaled by the zoom.
    EXPECT_TRUE(near(view.transform(), PlanTransform{view.fitScale(), before + QPointF(-60, -20)}));
    EXPECT_TRUE(view.moved());
    EXPECT_TRUE(view.showAllButton()->isVisible());
    EXPECT_EQ(view.showAllButton()->toolTip(), "Show all tables");
    // QRect::bottomRight is one less than left plus width and top plus height, hence the extra 1
    // beside the 12 pixel margin.
    EXPECT_EQ(view.showAllButton()->geometry().bottomRight(), QPoint(800 - 12 - 1, 600 - 12 - 1));
}

TEST_F(PlanView, ZoomAndPanStayWithinTheirLimits)
{
    show(planOf("p", {table("1", 1000, 800)}));
    view.zoomBy(100, QPointF(400, 300));
    EXPECT_DOUBLE_EQ(view.transform().zoom, 6.4);   // 4 × the fit scale, over 3
    view.zoomBy(0.001, QPointF(400, 300));
    // The lower limit is the fit scale itself. The pan checks below count on this zoom, at which
    // the content is 256 pixels wide and high.
    EXPECT_DOUBLE_EQ(view.transform().zoom, 1.6);
    // Half the view may lie past the content's edge, and no more.
    view.panBy(QPointF(10000, 10000));
    EXPECT_TRUE(near(view.transform(), PlanTransform{1.6, QPointF(400, 300)}));
    view.panBy(QPointF(-10000, -10000));
    // The far edge stops at the middle of the view, so the lowest shift is (800 - 256 - 400, 600 -
    // 256 - 300) = (144, 44).
    EXPECT_TRUE(near(view.transform(), PlanTransform{1.6, QPointF(800 - 1.6 * 160 - 400, 600 - 1.6 * 160 - 300)}));
}

TEST_F(PlanView, ZoomKeepsThePointUnderThePointerAndTextGrowsWhenZoomedOut)
{
    QList<RestaurantTable> tables;
    // Ten tables on a diagonal make the content 2230 × 1690, so the fit is 600 / 1690, about
    // 0.355, low enough for text to grow.
    for (int i = 0; i < 10; ++i)
        tables.append(table(QString::number(i), i * 230.0, i * 170.0));
    show(planOf("p", tables));
    const double fit = view.fitScale();
    EXPECT_LT(fit, 0.75);
    // Spelled out rather than taken from planTextScale, so the two are checked against each other:
    // 0.75 / 0.355 gives 2.1.
    EXPECT_EQ(view.textScale(), std::round(10 * 0.75 / fit) / 10);

    const QPointF pointer(500, 200);
    // Inverts the transform to find the content point beneath the pointer, which has to be the
    // same before and after the zoom.
    const QPointF under = (pointer - view.transform().shift) / view.transform().zoom;
    view.zoomBy(1.5, pointer);
    EXPECT_NEAR(view.transform().zoom, 1.5 * fit, 1e-9);
    const QPointF after = (pointer - view.transform().shift) / view.transform().zoom;
    EXPECT_NEAR(after.x(), under.x(), 1e-6);
    EXPECT_NEAR(after.y(), under.y(), 1e-6);
    EXPECT_EQ(view.textScale(), planTextScale(1.5 * fit));
}

TEST_F(PlanView, AResizeAfterAZoomKeepsTheUsersViewAndShowAllTablesAnimatesBack)
{
    show(planOf("p", {table("1", 1000, 800), table("2", 1400, 1100)}));
    view.zoomBy(2, QPointF(400, 300));
    const PlanTransform zoomed = view.transform();
    view.resize(900, 700);
    settle();
    EXPECT_EQ(view.transform(), zoomed);

    view.showAllButton()->click();
    EXPECT_TRUE(view.fitting());
    EXPECT_FALSE(view.showAllButton()->isVisible());
    // Stops partway, where the view has left the user's zoom but is still fitting. The further 160
    // ms takes it past the end, 288 ms in all.
    clock.advance(std::chrono::milliseconds(128));
    EXPECT_GT(view.transform().zoom, 0);
    EXPECT_NE(view.transform(), zoomed);
    clock.advance(std::chrono::milliseconds(160));
    EXPECT_FALSE(view.fitting());
    const FitTransform fit = fitTransform(QRectF(QPointF(), view.contentRect().size()), QSizeF(900, 700), 1.6, 0.05, 0);
    EXPECT_NEAR(view.transform().zoom, fit.scale, 1e-9);
    // The offset from fitTransform is in content units, whereas the shift is in pixels, so it is
    // multiplied by the scale.
    EXPECT_NEAR(view.transform().shift.x(), fit.offset.x() * fit.scale, 1e-6);
    EXPECT_FALSE(view.moved());

    // Without the user's move, a resize fits again.
    view.resize(700, 500);
    settle();
    EXPECT_NEAR(view.transform().zoom, fitTransform(QRectF(QPointF(), view.contentRect().size()), QSizeF(700, 500), 1.6,
                                                    0.05, 0).scale, 1e-9);
}

TEST_F(PlanView, ANewVersionOfThePlanKeepsTheViewAndAnotherPlanIsFittedAfresh)
{
    const Layout plan = planOf("p", {table("1", 1000, 800), table("2", 1400, 1100)});
    show(plan);
    view.zoomBy(2, QPointF(400, 300));
    const PlanTransform zoomed = view.transform();

    // The plan's id is still "p", which is what makes this a new version and not another plan,
    // even though a table was swapped.
    view.setPlan(plan.copyWith({.tables = QList<RestaurantTable>{table("1", 1000, 800), table("3", 400, 300)}}));
    settle();
    EXPECT_EQ(view.transform(), zoomed);
    EXPECT_TRUE(view.moved());
    // The content rectangle does follow the new tables: the leftmost and topmost is now at (400,
    // 300), less 40 each way.
    EXPECT_EQ(view.contentRect().topLeft(), QPointF(360, 260));

    view.setPlan(planOf("other", {table("1", 1000, 800)}));
    settle();
    EXPECT_FALSE(view.moved());
    EXPECT_FALSE(view.showAllButton()->isVisible());
    EXPECT_TRUE(near(view.transform(), PlanTransform{1.6, QPointF(272, 172)}));
}

// A dining room as staff meet it: walls, a bar, tables owing and waiting, one selected, zoomed
// in by the user so the button shows.
TEST_F(PlanView, ScreenshotsOfADiningRoomInPaperAndDusk)
{
    QList<RestaurantTable> tables{
        table("1", 200, 200, 120, 80), table("2", 400, 200, 120, 80), table("3", 600, 200),
        RestaurantTable{.id = "4", .name = "Window", .x = 220, .y = 420, .width = 100, .height = 100,
                        .shape = TableShape::circle, .seats = 2, .colorKey = QString("teal")},
        RestaurantTable{.id = "5", .name = "Booth", .x = 420, .y = 420, .width = 160, .height = 90, .rotation = 15,
                        .seats = 6},
    };
    const QList<LayoutObject> objects{
        LayoutObject{.id = "w", .name = "", .x = 140, .y = 140, .width = 660, .height = 8, .form = LayoutShapeForm::line},
        LayoutObject{.id = "b", .name = "Bar", .x = 700, .y = 380, .width = 100, .height = 200},
    };
    const QList<LayoutLabel> labels{LayoutLabel{.id = "l", .text = "Entrance", .x = 180, .y = 600, .fontSize = 24}};

    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        // The theme is installed before the view is created, and the badges take their colours
        // from the same preset.
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        const PosTokens& tokens = *presetFor(preset, dark).tokens();
        LayoutPlanView shown(clock, [](const RestaurantTable&) {});
        shown.setPlan(planOf("room", tables, objects, labels));
        // Badges are keyed by table id, so tables 1 and 4 carry one and the others show none.
        shown.setBadges({{"1", PlanBadge{tokens.accent, "$42.50"}}, {"4", PlanBadge{tokens.warn, "New order"}}});
        shown.setSelectedTableId(QString("2"));
        shown.resize(900, 600);
        shown.show();
        settle();
        test::expectScreenshot(shown, QStringLiteral("plan_view_%1").arg(preset));
        shown.zoomBy(1.4, QPointF(300, 300));
        QApplication::processEvents();
        test::expectScreenshot(shown, QStringLiteral("plan_view_zoomed_%1").arg(preset));
    }
}

}  // namespace
