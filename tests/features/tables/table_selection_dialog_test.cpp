/*
 * Opens the table selection dialog over a plain window and checks which plan it shows, which table
 * it hands back and how large its card is. A test calls open with its plans; the other helpers
 * read the dialog that open stored, so open comes first. Clicks go through the plan view's own
 * coordinates, and pending events are drained after a change so that layout and visibility are
 * settled before they are read.
 */
#include "fake_clock.h"
#include "screen_check.h"

#include "common_widgets/pos_chip.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/tables/ui/layout_plan_view.h"
#include "features/tables/ui/table_selection_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace brelvo;

namespace {

RestaurantTable at(QString id, QString name, double x, double y)
{
    return RestaurantTable{.id = std::move(id), .name = std::move(name), .x = x, .y = y, .width = 100, .height = 80,
                           .seats = 4};
}

const Layout kDining{.id = "dining", .name = "Dining room",
                     .tables = {at("d1", "1", 300, 300), at("d2", "2", 460, 300), at("d3", "3", 620, 300)}};
const Layout kTerrace{.id = "terrace", .name = "Terrace", .tables = {at("t1", "T1", 900, 900), at("t2", "T2", 1100, 900)}};
// Holds an object but no table, so it brings up the dialog's text for an empty plan.
const Layout kBar{.id = "bar", .name = "Bar", .objects = {LayoutObject{.id = "counter", .name = "Counter"}}};

class SelectionDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static state that outlives the fixture, which is why TearDown takes it back.
        ReducedMotion::setOverride(true);
        window.resize(1280, 800);
        window.show();
    }
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }

    TableSelectionDialog& open(QList<Layout> plans, bool stale = false, std::optional<QString> current = {})
    {
        // A second call replaces the dialog, so a reference or widget pointer kept from the first
        // call dangles.
        dialog = std::make_unique<TableSelectionDialog>(clock, std::move(plans), stale, current, &window);
        dialog->show();
        settle();
        return *dialog;
    }
    void settle()
    {
        // Handling one event can post others, such as a layout request after a resize, so several
        // passes run.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // The asserts return from this helper only; the calling test goes on after a failure here.
    void tap(const QString& tableId)
    {
        LayoutPlanView* view = dialog->planView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->fitted());
        QTest::mouseClick(view, Qt::LeftButton, {}, view->tableCentre(tableId).value().toPoint());
    }
    QStringList texts() const
    {
        QStringList found;
        // Hidden labels are left out, so a match means that the text is on screen.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible())
                found.append(label->text());
        return found;
    }

    test::FakeClock clock;
    QWidget window;
    // Declared after the window and so destroyed before it. The window is its parent and would
    // otherwise delete it a second time.
    std::unique_ptr<TableSelectionDialog> dialog;
};

TEST_F(SelectionDialog, TwoPlansGiveChipsAndATableOfTheChosenPlanIsReturned)
{
    open({kDining});
    EXPECT_EQ(dialog->planChip(0), nullptr);

    // The current table is on the second plan, yet the dialog still starts on the first: the
    // current table does not choose the plan.
    open({kDining, kTerrace}, false, QString("t2"));
    ASSERT_NE(dialog->planChip(1), nullptr);
    EXPECT_TRUE(dialog->planChip(0)->isChecked());
    EXPECT_EQ(dialog->planChip(1)->text(), "Terrace");
    QTest::mouseClick(dialog->planChip(1), Qt::LeftButton);
    settle();
    EXPECT_TRUE(dialog->planChip(1)->isChecked());
    EXPECT_FALSE(dialog->planChip(0)->isChecked());
    EXPECT_EQ(dialog->planView()->plan().id, "terrace");
    EXPECT_TRUE(texts().contains("Pinch to zoom, drag to pan"));
    tap("t1");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(dialog->picked());
    EXPECT_EQ(dialog->picked()->id, "t1");
}

TEST_F(SelectionDialog, APlanWithoutTablesSaysSoAndTheCrossReturnsNothing)
{
    open({kBar, kDining}, true);
    EXPECT_EQ(dialog->planView(), nullptr);
    EXPECT_TRUE(texts().contains("Bar has no tables"));
    EXPECT_EQ(dialog->findChild<QWidget*>("table-selection-legend"), nullptr);

    dialog->showPlan(1);
    settle();
    EXPECT_TRUE(texts().contains("Offline - showing the saved plan"));
    dialog->showPlan(5);   // past the end of a list that shrank
    // Index 5 in a list of two falls back to the first plan, not to the last one.
    EXPECT_EQ(dialog->shownPlan(), 0);

    dialog->closeButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->picked());

    open({});
    EXPECT_TRUE(texts().contains("No floor plans yet"));
}

TEST_F(SelectionDialog, APhoneGetsTheWholeScreenAndAWideScreenACardOf1100)
{
    window.resize(500, 800);
    open({kDining});
    EXPECT_EQ(dialog->findChild<QFrame*>("dialogCard")->size(), QSize(500, 800));

    // The open dialog follows its window: the width stops at 1100 of 1400, and the height takes
    // 810 of 900.
    window.resize(1400, 900);
    settle();
    EXPECT_EQ(dialog->findChild<QFrame*>("dialogCard")->size(), QSize(1100, 810));
}

TEST_F(SelectionDialog, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // Installed before the dialogs are built and kept for both widths, which gives four
        // images, such as table_selection_paper_1280.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            window.resize(width, 800);
            open({kDining, kTerrace}, false, QString("d2"));
            test::expectScreenshot(window, QStringLiteral("table_selection_%1_%2").arg(preset).arg(width));
            EXPECT_TRUE(texts().contains("Select a table"));
        }
    }
}

}  // namespace
