/*
 * Checks a set of small widgets by showing them, clicking them and reading back their geometry,
 * texts and callbacks. Most tests stand alone and keep their state in local variables that the
 * widgets' callbacks write to. Layout work in Qt is partly posted to the event loop, so the tests
 * that change content after showing it process events or wait before they measure. Timed behaviour
 * runs on a fake clock where the test depends on it.
 */
#include "common_widgets/copyable_id.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/reorderable_list_row.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/scrolling_side_panel.h"
#include "common_widgets/setup_tile.h"
#include "common_widgets/snack_bar.h"
#include "fake_clock.h"
#include "run_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The action itself turns loading on, so the second click meets a button that is busy but still
// reports itself enabled. It must be swallowed by the loading state, not by Qt's handling of
// disabled widgets.
TEST(PrimaryButton, PressedTwiceWhileLoadingRunsItsActionOnce)
{
    QWidget window;
    int submitted = 0;
    // Declared on its own first because the action captures it by reference; it is assigned before
    // any click can run the action.
    PrimaryButton* button = nullptr;
    button = new PrimaryButton(QStringLiteral("Save"), [&] {
        ++submitted;
        button->setLoading(true);   // the form is saving
    }, false, &window);
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(submitted, 1);
    EXPECT_TRUE(button->isEnabled());   // it keeps its enabled look
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_TRUE(button->spinner()->isVisible());
    EXPECT_EQ(button->height(), 48);

    // Ending the loading state must restore the label that was blanked and accept clicks again,
    // hence the count of 2 below.
    button->setLoading(false);
    EXPECT_EQ(button->text(), "Save");
    EXPECT_FALSE(button->spinner()->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(submitted, 2);

    // A null action means that there is nothing to run, so the button starts disabled.
    PrimaryButton idle(QStringLiteral("Save"), nullptr);
    EXPECT_FALSE(idle.isEnabled());
}

// The margins lie inside the centred width. At 700 the space is narrower than the limit, so the
// content gets 700 - 32 = 668 px. At 1600 a 900 px column starts at 350, and the content starts at
// 366 and is 868 px wide.
TEST(ResponsiveCenter, CentresAtItsWidthAndFillsNarrowerSpace)
{
    auto* content = new QLabel(QStringLiteral("Settings"));
    ResponsiveCenter center(content, ResponsiveCenter::usualWidth, QMargins(16, 8, 16, 8));
    center.resize(700, 400);
    center.show();
    EXPECT_EQ(content->geometry(), QRect(16, 8, 700 - 32, 400 - 16));
    center.resize(1600, 400);
    EXPECT_EQ(content->geometry(), QRect((1600 - 900) / 2 + 16, 8, 900 - 32, 400 - 16));
}

// Wrapped text added to a shown column, with the centre the scroll area's own widget and inside
// a layout that centres it: the column grows to the height its text needs at the width and
// scrolls, never squeezing the rows into the window.
TEST(ResponsiveCenter, AColumnGrowsInItsScrollAreaWhenTextIsAddedAfterItShows)
{
    for (const bool inLayout : {false, true}) {
        SCOPED_TRACE(inLayout ? "inside a layout" : "the scroll area's widget");
        QScrollArea scroll;
        // Lets the scroll area stretch its widget to the viewport, so the widget's minimum size
        // decides when scrolling starts. A minimum that ignored wrapped text would squeeze the
        // rows.
        scroll.setWidgetResizable(true);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        rows->addWidget(new QLabel(QStringLiteral("Check and import")));
        // The 720 px limit is never reached in a 480 px scroll area, so the column gets at most
        // 480 - 32 = 448 px and the long lines have to wrap.
        auto* center = new ResponsiveCenter(column, 720, QMargins(16, 16, 16, 16));
        if (inLayout) {
            auto* content = new QWidget;
            auto* centred = new QVBoxLayout(content);
            centred->addStretch(1);
            centred->addWidget(center);
            centred->addStretch(1);
            scroll.setWidget(content);
        } else {
            scroll.setWidget(center);
        }
        scroll.resize(480, 300);
        scroll.show();
        // Completes the first layout with the single short row, so the lines below really arrive
        // in a column that is already on screen.
        QCoreApplication::processEvents();
        QList<QLabel*> added;
        for (int i = 0; i < 12; ++i) {
            auto* line = new QLabel(QStringLiteral("Line %1: a sentence long enough to wrap at least once in a column "
                                                   "less than five hundred pixels wide").arg(i + 1));
            line->setWordWrap(true);
            rows->addWidget(line);
            added.append(line);
        }
        // True once each added line is visible and at least as tall as its text needs at its
        // current width, and the column as a whole is too.
        const auto grown = [&] {
            for (QLabel* line : added)
                if (!line->isVisible() || line->height() < line->heightForWidth(line->width()))
                    return false;
            return column->height() >= column->heightForWidth(column->width());
        };
        // Polled because the new heights travel from label to column to scroll area through posted
        // events, and the number of passes is not fixed.
        EXPECT_TRUE(test::waitUntil(grown, std::chrono::seconds(2)));
        // Guards against an empty success: the column must really be taller than the window for
        // the scrolling to be tested.
        EXPECT_GT(column->height(), scroll.viewport()->height());
        EXPECT_GT(scroll.verticalScrollBar()->maximum(), 0);
    }
}

TEST(ScrollingSidePanel, ShortContentFillsThePanelLongContentScrolls)
{
    auto* top = new QLabel(QStringLiteral("Cart"));
    auto* bottom = new QLabel(QStringLiteral("Pay"));
    // The entry without a widget is a stretch of factor 1. It takes up the spare height and pushes
    // the last entry to the bottom.
    ScrollingSidePanel panel({{top}, {nullptr, 1}, {bottom}});
    panel.resize(300, 500);
    panel.show();
    QCoreApplication::processEvents();
    // QRect::bottom() is y + height - 1, so a widget that ends flush with the viewport has its
    // bottom at the viewport's height minus 1.
    EXPECT_EQ(bottom->geometry().bottom(), panel.viewport()->height() - 1);
    // 900 px cannot fit in a 500 px panel, so the stretch must shrink to nothing and leave just
    // the normal spacing between the two labels.
    bottom->setMinimumHeight(900);
    for (int i = 0; i < 3; ++i)   // the column's new size, then the scroll area's answer to it
        QCoreApplication::processEvents();
    EXPECT_EQ(bottom->y(), top->geometry().bottom() + 1 + panel.widget()->layout()->spacing());
    EXPECT_GT(panel.verticalScrollBar()->maximum(), 0);
}

// The label shows a leading "#", but the clipboard must receive the bare id. The notice is hidden
// when its time is up and not deleted, so it can still be asked for its visibility afterwards.
TEST(CopyableId, CopiesTheIdAndSaysSoForTwoSeconds)
{
    test::FakeClock clock;
    QWidget window;
    window.resize(400, 300);
    auto* id = new CopyableId(QStringLiteral("A1B2"), QStringLiteral("Order ID"), &window, clock);
    window.show();
    EXPECT_EQ(id->text(), "#A1B2");
    EXPECT_EQ(id->toolTip(), "Copy Order ID");
    QTest::mouseClick(id, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A1B2");
    ASSERT_NE(id->notice(), nullptr);
    EXPECT_EQ(id->notice()->text(), "Order ID copied");
    EXPECT_TRUE(id->notice()->isVisible());
    clock.advance(CopyableId::noticeDuration);
    EXPECT_FALSE(id->notice()->isVisible());
}

// A press washes the whole id in a shape rounded at 4: the corners stay clear.
TEST(CopyableId, APressShowsItsRoundedTapShape)
{
    QWidget window;
    window.resize(400, 300);
    auto* id = new CopyableId(QStringLiteral("A1B2"), QStringLiteral("Order ID"), &window);
    // The window has no layout to size its child, so the id is brought to its natural size before
    // its pixels are sampled.
    id->adjustSize();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage before = id->grab().toImage();
    QTest::mousePress(id, Qt::LeftButton);
    const QImage pressed = id->grab().toImage();
    // The middle of the top edge lies inside the rounded shape, while the corner pixel lies
    // outside it: its centre is about 4.95 px from the centre of a corner arc of radius 4.
    const QPoint edge(id->width() / 2, 1);
    EXPECT_NE(pressed.pixelColor(edge), before.pixelColor(edge));
    EXPECT_EQ(pressed.pixelColor(0, 0), before.pixelColor(0, 0));
    QTest::mouseRelease(id, Qt::LeftButton);
    EXPECT_EQ(id->grab().toImage().pixelColor(edge), before.pixelColor(edge));
}

// Rows are given an index from 0 and show it plus one, so index 9 reads "10". The signal and the
// label therefore differ on purpose.
TEST(ReorderableListRow, NumbersFromOneOnTheRightAndHandsOverDrags)
{
    int tapped = 0;
    ReorderableListRow first(0, QStringLiteral("Coffee"), nullptr, [&] { ++tapped; }, false);
    ReorderableListRow tenth(9, QStringLiteral("A very long category name that cannot fit"), nullptr, {}, true);
    EXPECT_EQ(first.positionLabel()->text(), "1");
    EXPECT_EQ(tenth.positionLabel()->text(), "10");
    EXPECT_EQ(tenth.positionLabel()->width(), 24);
    EXPECT_TRUE(tenth.positionLabel()->alignment() & Qt::AlignRight);
    EXPECT_EQ(tenth.dragHandle()->accessibleName(), "Drag to reorder");
    EXPECT_NE(tenth.graphicsEffect(), nullptr);   // dimmed
    first.resize(300, 48);
    first.show();
    int dragged = -1;
    QObject::connect(&tenth, &ReorderableListRow::dragRequested, [&](int index) { dragged = index; });
    tenth.show();
    // The press alone must request the drag, without any movement, and must pass the index 9 and
    // not the number shown.
    QTest::mousePress(tenth.dragHandle(), Qt::LeftButton);
    EXPECT_EQ(dragged, 9);
    QTest::mouseClick(&first, Qt::LeftButton, {}, QPoint(200, 24));
    EXPECT_EQ(tapped, 1);
}

// The tile does no navigation of its own: it hands the route's name to the callback. The expected
// value comes from routeName(), so renaming the route does not break the test.
TEST(SetupTile, PushesItsRouteByName)
{
    QString pushed;
    SetupTile tile(QIcon(), QStringLiteral("Printers"), QStringLiteral("Receipts and kitchen dockets"),
                   AppRoute::home, [&](const QString& name) { pushed = name; });
    tile.resize(400, 64);
    tile.show();
    QTest::mouseClick(&tile, Qt::LeftButton);
    EXPECT_EQ(pushed, routeName(AppRoute::home));
    EXPECT_EQ(tile.subtitleLabel()->text(), "Receipts and kitchen dockets");
}

}  // namespace
}  // namespace brelvo
