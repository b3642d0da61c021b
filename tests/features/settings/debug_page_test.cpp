// The orders debug page over DynamoDB Local: every result page of the day, in time order, each
// record as the table holds it; an empty day is an empty panel; pictures in both looks.

#include "day_report_cloud.h"
#include "run_task.h"
#include "screen_check.h"

#include "common_widgets/async_data_view.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/settings/services/debug_orders.h"
#include "features/settings/ui/debug/debug_page.h"

#include <QDir>
#include <QJsonArray>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The page's text has one such rule for each record, so counting them counts the records shown
// without parsing the JSON.
const QString kRule = QString(83, QLatin1Char('-')) + QLatin1Char('\n');

TEST(DebugOrdersPage, ShowsEveryOrderOfTheDayOverTwoResultPagesInTimeOrderAndNoneOfTheNextDay)
{
    test::DayReportCloud cloud;   // Pacific/Auckland, a whole number of hours off UTC
    cloud.open();
    const QDate day(2026, 3, 5);
    // Each padded order stays below DynamoDB's 400 KB item limit. Three come to 900 KB and the
    // fourth passes 1 MB, so a single query cannot return all five.
    const QString padding(300 * 1024, QLatin1Char('x'));   // five orders are more than one 1 MB page
    QStringList ids;
    // The orders at 00:00 and 23:59 sit on the two edges of the local day. They are added in time
    // order, so the list of ids is also the expected order on the page.
    ids << cloud.putOrder(cloud.at(day, 0, 0), 4);
    for (int i = 0; i < 5; ++i)
        ids << cloud.putOrder(cloud.at(day, 9 + i, 0), 10 + i, QJsonArray{test::dayReportLine("Pie", "c2", 10 + i)}, padding);
    ids << cloud.putOrder(cloud.at(day, 23, 59), 6);
    const QString nextDay = cloud.putOrder(cloud.at(day.addDays(1), 0, 0), 7);

    DebugPage page(*cloud.container);
    page.resize(1000, 700);
    page.show();
    EXPECT_EQ(page.day(), day);
    // The 23:59 order sorts last. Waiting for its id keeps the checks below from running on the
    // first result page alone.
    ASSERT_TRUE(test::waitUntil([&] { return page.shownText().contains(ids.last()); }, std::chrono::seconds(20)));
    const QString text = page.shownText();
    EXPECT_EQ(text.count(kRule), ids.size());
    EXPECT_FALSE(text.contains(nextDay));
    // Starting at -1 lets the first id stand at position 0. A missing id also gives -1 and fails
    // the comparison.
    qsizetype at = -1;
    for (const QString& id : ids) {
        const qsizetype found = text.indexOf(id);
        EXPECT_GT(found, at) << id.toStdString();
        at = found;
    }
    // Fewer than two queries would mean the day fitted one result page and the paging went
    // untested.
    EXPECT_GE(cloud.queries(), 2);
    // The record as the table holds it, four spaces a level, numbers as numbers.
    EXPECT_TRUE(text.startsWith("{\n    \"date\": ")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("\n    \"total\": {\n        \"sale\": 4\n    }"));
}

TEST(DebugOrdersPage, AnEmptyDayIsAnEmptyPanelAndRefreshReadsAgain)
{
    test::DayReportCloud cloud;
    cloud.open();
    DebugPage page(*cloud.container);
    page.resize(1000, 700);
    page.show();
    auto* view = page.findChild<AsyncDataViewBase*>("debug-view");
    ASSERT_NE(view, nullptr);
    // Empty text alone would not prove that the read had finished, so the view's data state is
    // awaited first.
    ASSERT_TRUE(test::waitUntil([&] { return view->shows() == AsyncDataViewBase::Shows::data; }));
    EXPECT_EQ(page.shownText(), QString());

    const QString id = cloud.putOrder(cloud.at(QDate(2026, 3, 5), 10, 30), 12.5);
    page.findChild<QPushButton*>("debug-refresh")->click();
    ASSERT_TRUE(test::waitUntil([&] { return page.shownText().contains(id); }));

    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    cloud.putOrder(cloud.at(QDate(2026, 3, 5), 11, 5), 30, QJsonArray{test::dayReportLine("Flat white", "c1", 5.5, 2)});
    page.findChild<QPushButton*>("debug-refresh")->click();
    // The second order's id is not kept, so its arrival is seen by the count of rules going from
    // one to two.
    ASSERT_TRUE(test::waitUntil([&] { return page.shownText().count(kRule) == 2; }));
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            page.resize(width, 800);
            test::paintCanvas(page, presetFor(preset, dark).tokens()->canvas);
            test::expectScreenshot(page, QStringLiteral("debug_page_%1_%2").arg(preset).arg(width));
        }
    }
}

TEST(DebugOrdersPage, RecordsArePrintedWithFourSpacesALevel)
{
    // QJsonObject keeps its keys sorted, so the text is fixed. The nested object goes one level
    // deeper, to eight spaces, and no newline follows the last brace.
    EXPECT_EQ(jsonPretty(QJsonObject{{"a", 1}, {"b", QJsonObject{{"c", "x"}}}}),
              "{\n    \"a\": 1,\n    \"b\": {\n        \"c\": \"x\"\n    }\n}");
}

}  // namespace
