// The reports screen's "Daily" tab over a day of orders and payments in DynamoDB Local: the key
// figures and sections, a failed wastage read, a failed or cut read with its retry, and the pictures.

#include "day_report_cloud.h"
#include "run_task.h"
#include "screen_check.h"

#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/settings/ui/reports/day_reports_page.h"
#include "features/settings/ui/reports/report_load_error.h"
#include "features/settings/ui/reports/sales_reports_screen.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

namespace day_reports_page_test_cases {

// The tests put rows into the table, then call open() to build the screen on its "Daily" tab, then
// wait on settled() before they look at the page. Rows have to be there before open(), because the
// page reads them as it loads.
class DayReportScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    // Clears the override, so that later suites in the same program run with the usual setting.
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    // Three orders worth 11 + 24.5 + 9 = 44.50 with seven items, in the hours 8 and 12. The
    // payments are 11.00 in cash, 24.50 plus a 0.37 fee by card and 9.00 on account; only cash and
    // card make revenue, 35.87.
    void seedDay()
    {
        // The day comes from the cloud's clock, not the machine's, so the orders fall on the day
        // the page opens with.
        const QDate day = cloud.clock.now().date();
        cloud.putOrder(cloud.at(day, 8, 10), 11,
                       {test::dayReportLine("Flat white", "c1", 5.5), test::dayReportLine("Muffin", "c2", 5.5)});
        cloud.putOrder(cloud.at(day, 12, 5), 24.5,
                       {test::dayReportLine("Flat white", "c1", 11, 2), test::dayReportLine("Toastie", "c2", 13.5)});
        cloud.putOrder(cloud.at(day, 12, 40), 9, {test::dayReportLine("Long black", "c1", 4.5, 2)});
        cloud.putPayment("R1", cloud.at(day, 8, 11), "CASH", 11);
        cloud.putPayment("R1", cloud.at(day, 12, 6), "CARD", 24.5, 0.37);
        cloud.putPayment("R1", cloud.at(day, 12, 41), "ACCOUNT", 9);
    }
    // Can be called again within a test, each time with a fresh screen. Without an argument,
    // wastage is one log of 2 items costing 6.40 in category c2.
    void open(std::function<QCoro::Task<QList<WastageLog>>(const WastageWindow&)> wastage = {})
    {
        if (!wastage)
            wastage = [](const WastageWindow&) -> QCoro::Task<QList<WastageLog>> {
                WastageLog spoiled;
                spoiled.catId = QStringLiteral("c2");
                spoiled.quantity = 2;
                spoiled.totalCost = 6.4;
                co_return QList<WastageLog>{spoiled};
            };
        // The old screen was built on the cloud's container, so it goes before the cloud is opened
        // again.
        screen.reset();
        cloud.open(std::move(wastage));
        screen = std::make_unique<SalesReportsScreen>(*cloud.container, ReportsTab::daily);
        screen->resize(1280, 900);
        screen->show();
    }
    DayReportsPage& page() const { return *screen->dayReports(); }
    // Tells only that loading is over. A failed read settles too, so the tests check shows() next.
    bool settled() const
    {
        return test::waitUntil([&] { return page().shows() != DayReportsPage::Shows::loading; });
    }

    // Declared before the screen, so it is destroyed after it: the screen uses the cloud's
    // container to the end.
    test::DayReportCloud cloud;
    std::unique_ptr<SalesReportsScreen> screen;
};

TEST_F(DayReportScreen, ShowsTheDaysKeyFiguresAndItsSectionsInOrder)
{
    seedDay();
    open();
    ASSERT_TRUE(settled());
    ASSERT_EQ(page().shows(), DayReportsPage::Shows::report);
    EXPECT_EQ(screen->tabBar()->tabText(0), "Daily");
    EXPECT_EQ(screen->tabBar()->count(), 4);
    DayReportView* report = page().report();
    ASSERT_NE(report, nullptr);
    // Wastage is read apart from the orders and shows "..." until it arrives, which can be after
    // the page has settled.
    ASSERT_TRUE(test::waitUntil([&] { return report->keyFigures().value("Wastage") != "..."; }));
    const QMap<QString, QString> figures = report->keyFigures();
    EXPECT_EQ(figures.value("Total Revenue"), "$35.87");   // the account payment left out, the fee in
    // The space in front is part of the label. QMap gives an empty text for a key it lacks, so a
    // changed label fails here.
    EXPECT_EQ(figures.value(" Orders value"), "$44.50");
    EXPECT_EQ(figures.value("Orders count"), "3");
    EXPECT_EQ(figures.value("Items Sold"), "7");
    // 44.50 over 3 orders is 14.83, and below it 7 items over 3 orders is 2.33, shown with one
    // decimal.
    EXPECT_EQ(figures.value("Avg Order"), "$14.83");
    EXPECT_EQ(figures.value("Items/Order"), "2.3");
    EXPECT_EQ(figures.value("Wastage"), "$6.40");
    EXPECT_EQ(report->sectionTitles(),
              (QStringList{"HOURLY PERFORMANCE TRENDS", "PAYMENT METHODS", "TOP PERFORMING ITEMS", "ORDERS ANALYSIS",
                           "ITEMS BREAKDOWN", "CATEGORY PERFORMANCE", "WASTAGE BY CATEGORY"}));
    const QStringList hourly = report->sectionTexts("HOURLY PERFORMANCE TRENDS");
    // The hour 12 holds two orders, 24.50 + 9.00 = 33.50, which makes it both the peak and the
    // busiest.
    EXPECT_TRUE(hourly.contains("12:00 \u2022 $33.50")) << hourly.join("|").toStdString();
    EXPECT_TRUE(hourly.contains("12:00 \u2022 2 orders"));
    EXPECT_TRUE(hourly.contains("2 hours \u2022 3 orders"));
    const QStringList payments = report->sectionTexts("PAYMENT METHODS");
    // 11.00 of 35.87 is 30.67 percent, and the card's 24.87 is 69.33.
    EXPECT_TRUE(payments.contains("$11.00 (30.7%)")) << payments.join("|").toStdString();
    EXPECT_TRUE(payments.contains("$24.87 (69.3%)"));
    const QStringList top = report->sectionTexts("TOP PERFORMING ITEMS");
    // The flat white's two lines, 5.50 for one and 11.00 for two, add up to 16.50 and 3 sold.
    EXPECT_TRUE(top.contains("$16.50 \u2022 3 sold")) << top.join("|").toStdString();
    EXPECT_TRUE(report->sectionTexts("WASTAGE BY CATEGORY").contains("$6.40 \u2022 100% \u2022 2 items"));
    for (const char* chart : {"hourlyChart", "paymentsChart", "topItemsChart", "ordersChart", "itemsChart",
                              "categoriesChart", "wastageChart"})
        EXPECT_NE(report->chart(chart), nullptr) << chart;
    EXPECT_EQ(report->chart("hourlyChart")->property("seriesNames").toStringList(),
              (QStringList{"Hourly Order Value", "Order Count", "Avg Order Value"}));
}

TEST_F(DayReportScreen, AnAccountRepaymentAndAVoucherSoldAreNoSales)
{
    seedDay();
    const QDate day = cloud.clock.now().date();
    // A repayment is told by its prdType and a voucher by its prdId, so each line gets the one
    // mark that sets it apart from a sale.
    QJsonObject repayment = test::dayReportLine("Account Credit", "", 30);
    repayment.insert("prdType", "act_cred");
    cloud.putOrder(cloud.at(day, 13, 0), 30, {repayment});
    QJsonObject voucher = test::dayReportLine("Gift Voucher", "", 50);
    voucher.insert("prdId", "SYS#GIFT_VOUCHER");
    // A mixed order: 50 for the voucher and 5.50 for a muffin. The order still counts, but only
    // with the muffin's value.
    cloud.putOrder(cloud.at(day, 13, 30), 55.5, {voucher, test::dayReportLine("Muffin", "c2", 5.5)});
    open();
    ASSERT_TRUE(settled());
    DayReportView* report = page().report();
    ASSERT_NE(report, nullptr);
    const QMap<QString, QString> figures = report->keyFigures();
    // 44.50 + 5.50. The repayment's order drops out entirely, which leaves 4 orders, 8 items and
    // an average of 50 / 4 = 12.50.
    EXPECT_EQ(figures.value(" Orders value"), "$50.00");  // the muffin alone of the two
    EXPECT_EQ(figures.value("Orders count"), "4");
    EXPECT_EQ(figures.value("Items Sold"), "8");
    EXPECT_EQ(figures.value("Avg Order"), "$12.50");
    const QStringList top = report->sectionTexts("TOP PERFORMING ITEMS");
    EXPECT_FALSE(top.join('|').contains("Gift Voucher")) << top.join("|").toStdString();
}

TEST_F(DayReportScreen, AFailedWastageReadShowsFailedNeverNothingWasted)
{
    seedDay();
    open([](const WastageWindow&) -> QCoro::Task<QList<WastageLog>> {
        throw AppException(QStringLiteral("The stock ledger is unreadable"));
        // Never reached, but it makes the lambda a coroutine, so the exception travels in the task
        // and comes out where the task is awaited, not at the call.
        co_return QList<WastageLog>{};
    });
    ASSERT_TRUE(settled());
    DayReportView* report = page().report();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return report->keyFigures().value("Wastage") != "..."; }));
    EXPECT_EQ(report->keyFigures().value("Wastage"), "Failed");
    // The section has to say that the read failed, since an empty one would pass for a day without
    // waste.
    EXPECT_TRUE(report->sectionTexts("WASTAGE BY CATEGORY").contains("Failed to load wastage data"));
    EXPECT_EQ(report->keyFigures().value("Orders count"), "3");   // the other figures stand
}

TEST_F(DayReportScreen, AFailedReadOffersRetryAndACutLineTheOfflineNotice)
{
    seedDay();
    // The relay's answer reads this flag through a reference, so clearing it later lets the retry
    // through without a new handler.
    bool refuse = true;
    cloud.relay.answerWith([&refuse](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // Refuses the reads of orders alone and lets every other request pass.
        if (!refuse || !request.body.contains("ORDER#"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            .status = 400,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Query refused"})",
            .forwardFirst = false};
    });
    open();
    ASSERT_TRUE(settled());
    ASSERT_EQ(page().shows(), DayReportsPage::Shows::failed);
    ReportLoadError* error = page().loadError();
    ASSERT_NE(error, nullptr);
    // The service did answer, with a refusal, so this is a failure and not a lost connection.
    EXPECT_FALSE(error->offline());
    EXPECT_EQ(error->text(), "Couldn't load this report.");  // the service's own words go to the log

    refuse = false;
    // settled() waits only while the page shows loading, so the click has to bring that state
    // about before it returns; otherwise the old failure would be taken for the result.
    error->retryButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(page().shows(), DayReportsPage::Shows::report);

    // The page shows a good report at this point. A reload that can't reach the service must
    // replace it with the notice, not leave the old figures standing.
    cloud.wire.cut();
    page().reload();
    ASSERT_TRUE(settled());
    ASSERT_EQ(page().shows(), DayReportsPage::Shows::failed);
    // Asked for again, because the pointer above belongs to the first failure.
    ASSERT_NE(page().loadError(), nullptr);
    EXPECT_TRUE(page().loadError()->offline());
    EXPECT_EQ(page().loadError()->text(), "Can't load this report while offline.");
    // A widget laid into a shown page shows once the events have run.
    EXPECT_TRUE(test::waitUntil([&] { return page().loadError()->retryButton()->isVisible(); }));
}

TEST_F(DayReportScreen, TheRoutesTabsAndAnotherDay)
{
    seedDay();
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(reportsTabNamed("summary"), ReportsTab::summary);
    EXPECT_EQ(reportsTabNamed("revenue"), ReportsTab::revenue);
    EXPECT_EQ(reportsTabNamed("ask"), ReportsTab::ask);
    EXPECT_EQ(reportsTabNamed("daily"), ReportsTab::daily);
    // Summary and ask are checked by route name only; here the tab bar's index 2 has to match
    // revenue, and 0 leads back to the daily page.
    screen->tabBar()->setCurrentIndex(2);
    EXPECT_EQ(screen->currentTab(), ReportsTab::revenue);
    screen->tabBar()->setCurrentIndex(0);

    // A day without rows is a report of zeros, not a failed load. Its averages must survive the
    // division by no orders and read "0.0".
    page().selectDay(cloud.clock.now().date().addDays(-1));   // nothing sold
    ASSERT_TRUE(settled());
    ASSERT_NE(page().report(), nullptr);
    const QMap<QString, QString> figures = page().report()->keyFigures();
    EXPECT_EQ(figures.value("Total Revenue"), "$0.00");
    EXPECT_EQ(figures.value("Orders count"), "0");
    EXPECT_EQ(figures.value("Items/Order"), "0.0");
    const QStringList hourly = page().report()->sectionTexts("HOURLY PERFORMANCE TRENDS");
    EXPECT_TRUE(hourly.contains("0 hours \u2022 0 orders"));
    // With no hour to name, the peak's caption is left out altogether.
    EXPECT_FALSE(hourly.contains("Peak Revenue"));
    EXPECT_TRUE(page().report()->sectionTexts("TOP PERFORMING ITEMS").contains("No items found"));
}

TEST_F(DayReportScreen, PicturesOfTheDayReport)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    seedDay();
    // Two themes at two widths make four rounds with two pictures each, one of the window and one
    // of the full report.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        // Installed before open(), so that each screen is built with the theme already in place.
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            open();
            ASSERT_TRUE(settled());
            DayReportView* report = page().report();
            ASSERT_NE(report, nullptr);
            // Waits for the amount itself, so that no picture is taken with "..." in the wastage
            // figure.
            ASSERT_TRUE(test::waitUntil([&] { return report->keyFigures().value("Wastage") == "$6.40"; }));
            // The whole report, not the window's slice of it: each section is looked at.
            screen->resize(width, 900);
            // The new width has to reach the layout before the next line asks for the report's
            // height, which depends on it.
            QApplication::processEvents();
            report->resize(width - 16, report->sizeHint().height());
            report->adjustSize();
            // One round of events can post more, as a resized parent lays out its children, so
            // several are run before the picture.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            test::expectScreenshot(*screen, QStringLiteral("day_report_%1_%2").arg(preset).arg(width));
            test::expectScreenshot(*report, QStringLiteral("day_report_whole_%1_%2").arg(preset).arg(width));
            // At 480 wide the layout has less room, but no figure or section may be lost.
            EXPECT_EQ(report->keyFigures().value("Total Revenue"), "$35.87");
            EXPECT_EQ(report->sectionTitles().size(), 7);
            EXPECT_NE(report->chart("hourlyChart"), nullptr);
            // Asks whether the chart is hidden within the report, whatever part of it the window
            // has scrolled to.
            EXPECT_TRUE(report->chart("hourlyChart")->isVisibleTo(report));
        }
    }
}

}  // namespace day_reports_page_test_cases
