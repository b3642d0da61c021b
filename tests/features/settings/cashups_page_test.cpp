// The cash-ups page over a list served by the test: the register filter, the side panel's
// route and the correction's start, and the page's pictures.

#include "run_task.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_session.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "fake_clock.h"
#include "features/settings/services/cashup_service.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/cashups_page.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;

namespace cashups_page_test_cases {

Cashup cashup(const char* id, const char* name, const char* closed)
{
    Cashup made;
    made.id = QString::fromUtf8(id);
    made.siteId = "s1";
    made.name = QString::fromUtf8(name);
    made.username = "Sam";
    made.timestamp = QString::fromUtf8(closed);
    made.openDate = "2026-03-05T08:00:00.000+13:00";
    made.openUserName = "Kim";
    made.counts = CashupCounts::fromInputs(20, 0.3, 230, 200, 0);
    made.expected = CashupCounts{235.5, 200, 0, 35.5, 20, 0.3, 20.3};
    made.cash = {{50, 4}, {20, 1}, {10, 1}};
    made.note = "short 5.50";
    return made;
}

TEST(CashupFilter, KeepsTheChosenRegisterOnlyWhileItIsListed)
{
    const QList<Cashup> listed{cashup("3", "Front Till", ""), cashup("2", "Back Till", ""), cashup("1", "Front Till", "")};
    EXPECT_EQ(cashupRegisterNames(listed), (QStringList{"Front Till", "Back Till"}));
    EXPECT_EQ(filteredCashups(listed, QString("Back Till")).size(), 1);
    EXPECT_EQ(filteredCashups(listed, QString("Front Till")).size(), 2);
    EXPECT_EQ(filteredCashups(listed, std::nullopt).size(), 3);
    EXPECT_EQ(effectiveRegisterFilter(listed, QString("Bar")), std::nullopt);
    EXPECT_EQ(filteredCashups(listed, QString("Bar")).size(), 3);
}

TEST(CashupCorrection, StartsFromTheCountedFiguresWithAnEmptyReason)
{
    EXPECT_EQ(cashupAmendStart(Cashup{}), (CashupAmendStart{"0.00", "0.00", "0.00", "0.00", "0.00", "", "", {}}));
    const Cashup counted = cashup("1", "Front Till", "");
    const CashupAmendStart start = cashupAmendStart(counted);
    EXPECT_EQ(start, (CashupAmendStart{"230.00", "200.00", "0.00", "20.00", "0.30", "short 5.50", "", counted.cash}));
}

class CashupsScreen : public ::testing::Test {
protected:
    void open(QList<Cashup> shown)
    {
        listed = std::move(shown);
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            cashupsListFutureProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<QList<Cashup>> { co_return QList<Cashup>(listed); })});
        page = std::make_unique<CashupsPage>(*container);
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(test::waitUntil([&] { return page->rows().rowCount() > 0 || texts().contains("No cashups found"); }));
    }
    QStringList texts() const
    {
        QStringList all;
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisibleTo(page.get()))
                all << label->text();
        return all;
    }
    // A tap on the row's card, as staff give it.
    void clickRow(int row) const
    {
        QListView* list = page->list();
        const QRect card = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.center() + QPoint(0, 4));
    }
    QStringList listedNames() const
    {
        QStringList names;
        for (const Cashup& listed : page->rows().records())
            names << listed.name;
        return names;
    }
    QStringList chipLabels() const
    {
        QStringList labels;
        for (PosChip* chip : page->chips())
            labels << chip->text() + (chip->isChecked() ? "*" : "");
        return labels;
    }

    test::FakeClock clock;
    QList<Cashup> listed;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<CashupsPage> page;
};

TEST_F(CashupsScreen, OneRegisterShowsNoFilterAndTwoShowAllAndEachName)
{
    open({cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00"), cashup("1", "Front Till", "2026-03-04T17:05:00.000+13:00")});
    EXPECT_TRUE(page->chips().isEmpty());
    EXPECT_EQ(page->rows().rowCount(), 2);

    open({cashup("3", "Front Till", "2026-03-05T17:05:00.000+13:00"), cashup("2", "Back Till", "2026-03-05T16:00:00.000+13:00"),
          cashup("1", "Front Till", "2026-03-04T17:05:00.000+13:00")});
    EXPECT_EQ(chipLabels(), (QStringList{"All*", "Front Till", "Back Till"}));
    page->chips()[2]->click();
    EXPECT_EQ(page->registerFilter(), "Back Till");
    EXPECT_EQ(page->rows().rowCount(), 1);
    page->chips()[2]->click();   // the chosen chip again: all
    EXPECT_EQ(page->registerFilter(), std::nullopt);
    EXPECT_EQ(page->rows().rowCount(), 3);

    // Back Till's cash-ups gone after a refresh: all of them again, "All" chosen.
    page->chips()[2]->click();
    listed = {cashup("3", "Front Till", ""), cashup("1", "Front Till", ""), cashup("0", "Bar", "")};
    container->invalidate(cashupsListFutureProvider);
    ASSERT_TRUE(test::waitUntil([&] { return page->rows().rowCount() == 3 && chipLabels().contains("Bar"); }));
    EXPECT_EQ(page->registerFilter(), std::nullopt);
    EXPECT_EQ(chipLabels().first(), "All*");
}

TEST_F(CashupsScreen, SelectingBringsAHiddenPanelToCountsAndTheDetailHidesIt)
{
    open({cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00"), cashup("1", "Back Till", "2026-03-04T17:05:00.000+13:00")});
    EXPECT_EQ(page->sidePanelRoute(), CashupsPage::SidePanelRoute::counts);
    clickRow(0);
    EXPECT_EQ(page->selected()->id, "2");
    EXPECT_EQ(page->sidePanelPage(), 0);
    clickRow(1);   // on counts already: the page stays where it is
    EXPECT_EQ(page->sidePanelRoute(), CashupsPage::SidePanelRoute::counts);
    EXPECT_EQ(page->sidePanelPage(), 0);

    QToolButton* close = page->masterDetail()->shownPanel()->findChild<QToolButton*>("detail-close");
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_EQ(page->sidePanelRoute(), CashupsPage::SidePanelRoute::hide);
    EXPECT_EQ(page->selected(), std::nullopt);   // closing clears the selection, which shuts the panel
    clickRow(0);
    EXPECT_EQ(page->sidePanelRoute(), CashupsPage::SidePanelRoute::counts);
    EXPECT_EQ(page->sidePanelPage(), 0);
    EXPECT_EQ(page->sidePanelOffset(), 0);

    // The selection goes with the last page that watched it: the page opens again with none.
    page.reset();
    page = std::make_unique<CashupsPage>(*container);
    EXPECT_EQ(page->selected(), std::nullopt);
    EXPECT_EQ(page->sidePanelPage(), -1);
}

TEST_F(CashupsScreen, TheCorrectionStartsFromTheCashUpAndNeedsAChangeAndAReason)
{
    const Cashup first = cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00");
    open(QList<Cashup>() << first);
    CashupAmendDialog dialog(*container, first, page.get());
    EXPECT_EQ(dialog.field("cash")->text(), "230.00");
    EXPECT_EQ(dialog.field("fees")->text(), "0.30");
    EXPECT_EQ(dialog.noteField()->text(), "short 5.50");
    EXPECT_EQ(dialog.reasonField()->text(), "");
    EXPECT_FALSE(dialog.canSave());
    dialog.reasonField()->setText("recounted");
    EXPECT_FALSE(dialog.canSave());   // nothing changed yet
    dialog.field("cash")->setText("240");
    EXPECT_TRUE(dialog.canSave());
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    dialog.reasonField()->setText("   ");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(dialog.cashUnits(), first.cash);
}

TEST_F(CashupsScreen, PicturesOfTheListWithItsSidePanel)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            open({cashup("3", "Front Till", "2026-03-05T17:05:00.000+13:00"),
                  cashup("2", "Back Till", "2026-03-05T16:00:00.000+13:00"),
                  cashup("1", "Front Till", "2026-03-04T17:05:00.000+13:00")});
            page->resize(width, 800);
            clickRow(0);
            for (int frame = 0; frame < 30; ++frame) {   // the panel's motion runs on the clock's frames
                clock.advance(std::chrono::milliseconds(16));
                QTest::qWait(1);
            }
            test::paintCanvas(*page, presetFor(preset, dark).tokens()->canvas);
            test::expectScreenshot(*page, QStringLiteral("cashups_%1_%2").arg(preset).arg(width));
            const QStringList shown = texts();
            EXPECT_EQ(listedNames(), (QStringList{"Front Till", "Back Till", "Front Till"}));
            EXPECT_EQ(chipLabels(), (QStringList{"All*", "Front Till", "Back Till"}));
            EXPECT_TRUE(shown.contains("Cash drawer: 230.00 (expected 235.50, difference -5.50)"))
                << shown.join("|").toStdString();
        }
    }
}

}  // namespace cashups_page_test_cases
