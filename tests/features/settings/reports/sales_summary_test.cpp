// The sales summary and the revenue series: their periods and texts, their queries run on
// PostgreSQL through the reporting fake, and the pages over them with their pictures.

#include "local_cloud.h"
#include "report_peer.h"
#include "tcp_listener.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/cloud_table.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/settings/services/revenue_series.h"
#include "features/settings/services/sales_summary.h"
#include "features/settings/services/summary_view.h"
#include "features/settings/ui/reports/day_report_charts.h"
#include "features/settings/ui/reports/day_reports_page.h"
#include "features/settings/ui/reports/month_reports_page.h"
#include "features/settings/ui/reports/report_load_error.h"
#include "features/settings/ui/reports/sales_reports_screen.h"
#include "features/settings/ui/reports/summary_page.h"
#include "utils/currency_formatter.h"
#include "utils/error_logger.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

using namespace brelvo;

namespace sales_summary_test_cases {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Weeks start on Monday and compare with dates 364 days back, so weekdays line up: Monday 3 March
// 2025 against Monday 4 March 2024. Months compare by date instead, and a whole month compares
// with a whole month even when the lengths differ, as 1-30 April does with 1-31 March.
TEST(SummaryPeriods, RangesComparisonsAndLabelsFollowTheCalendar)
{
    struct Case {
        SummaryRange range;
        QDate today;
        QString label, previous, lastYear;
    };
    // Each row holds the range, today's date and the three expected labels. The dates sit on
    // edges: a Monday, where this week is one day long; January, where last month falls in the
    // year before; the last day of a month; and February against a leap year.
    const QList<Case> cases{
        {SummaryRange::thisWeek, d(2025, 3, 3), "3 Mar 2025", "24 Feb 2025", "4 Mar 2024"},
        {SummaryRange::lastWeek, d(2025, 5, 7), "28 Apr - 4 May 2025", "21-27 Apr 2025", "29 Apr - 5 May 2024"},
        {SummaryRange::lastMonth, d(2025, 1, 15), "1-31 Dec 2024", "1-30 Nov 2024", "1-31 Dec 2023"},
        {SummaryRange::thisMonth, d(2025, 3, 31), "1-31 Mar 2025", "1-28 Feb 2025", "1-31 Mar 2024"},
        {SummaryRange::thisMonth, d(2025, 4, 30), "1-30 Apr 2025", "1-31 Mar 2025", "1-30 Apr 2024"},
        {SummaryRange::lastMonth, d(2025, 3, 10), "1-28 Feb 2025", "1-31 Jan 2025", "1-29 Feb 2024"},
    };
    for (const Case& c : cases) {
        // The label is added to a failure's message, so the row that broke can be told from the
        // others.
        SCOPED_TRACE(c.label.toStdString());
        const SummaryPeriod period = SummaryPeriod::of(c.range, c.today);
        EXPECT_EQ(period.label(), c.label);
        EXPECT_EQ(period.previous().label(), c.previous);
        EXPECT_EQ(period.lastYear().label(), c.lastYear);
    }
    // A custom range is compared with the same number of days just before it. 28 December to 3
    // January is seven days, so the previous span is 21 to 27 December. The label writes the year
    // twice only because the ends lie in different years.
    const SummaryPeriod newYear{SummaryRange::custom, d(2024, 12, 28), d(2025, 1, 3)};
    EXPECT_EQ(newYear.label(), "28 Dec 2024 - 3 Jan 2025");
    EXPECT_EQ(previousLabel(newYear), "Previous 7 days");
    EXPECT_EQ(newYear.previous().label(), "21-27 Dec 2024");
    const SummaryPeriod oneDay{SummaryRange::custom, d(2025, 3, 5), d(2025, 3, 5)};
    EXPECT_EQ(previousLabel(oneDay), "Previous day");
    EXPECT_EQ(oneDay.previous().label(), "4 Mar 2025");
}

// Changes are rounded to whole percents: 87.6 against 100 is -12.4 and reads -12%. Quantities keep
// at most two decimals and drop the zeros at the end, so 3 stays "3" and 0.125 becomes "0.13".
TEST(SummaryTexts, ChangesQuantitiesAndRowsReadAsShown)
{
    EXPECT_EQ(changeText(110, 100), "+10%");
    EXPECT_EQ(changeText(100, 100), "0%");
    EXPECT_EQ(changeText(95, 100), "-5%");
    EXPECT_EQ(changeText(87.6, 100), "-12%");
    EXPECT_EQ(changeText(150, 100), "+50%");
    EXPECT_EQ(changeText(100, 150), "-33%");
    // Nothing can be divided by an earlier value of zero, so there is no text at all rather than a
    // 0%.
    EXPECT_EQ(changeText(5, 0), std::nullopt);
    EXPECT_EQ(summaryQuantity(1234.5), "1,234.5");
    EXPECT_EQ(summaryQuantity(3), "3");
    EXPECT_EQ(summaryQuantity(0.125), "0.13");
    // The rows are untidy on purpose: a number sent as text, payment kinds out of order, a weekday
    // past 7, a name with spaces round it, sales that are no number and a JSON null. The reader
    // must bring each to a usable value or drop the row, without failing the whole summary.
    const SalesSummary summary = salesSummaryFromRows(
        SummaryPeriod::of(SummaryRange::thisWeek, d(2025, 3, 5)), {QJsonObject{{"period", "current"}, {"sales", "12.5"}, {"orders", 2}}},
        {QJsonObject{{"kind", "Card"}, {"sales", 4}}, QJsonObject{{"kind", "Cash"}, {"sales", 8.5}},
         QJsonObject{{"kind", "Voucher"}, {"sales", 9}}},
        {QJsonObject{{"weekday", 8}, {"sales", 1}}, QJsonObject{{"weekday", 7}, {"sales", 2}, {"days", 1}}},
        {QJsonObject{{"hour", 0}}, QJsonObject{{"hour", 12}}, QJsonObject{{"hour", 13}}},
        {QJsonObject{{"name", " Pie "}, {"sales", "x"}, {"category_id", QJsonValue::Null}}}, {});
    // The missing third total reads as 0, and with no row for the previous period its totals stay
    // at their defaults.
    EXPECT_EQ(summary.current, (SummaryTotals{12.5, 2, 0}));
    EXPECT_EQ(summary.previous, SummaryTotals{});
    ASSERT_EQ(summary.payments.size(), 2);
    EXPECT_EQ(summary.payments[0].name, "Cash");   // Cash first, other kinds left out
    // Weekday 8 is dropped and 7 is Sunday, so the numbers run from Monday as 1.
    EXPECT_EQ(summary.weekdays.size(), 1);
    EXPECT_EQ(summary.weekdays[0].name, "Sunday");
    // Hours 0 and 12 are the two that a plain remainder by 12 would show as 0.
    EXPECT_EQ(summary.hours[0].name, "12am");
    EXPECT_EQ(summary.hours[1].name, "12pm");
    EXPECT_EQ(summary.hours[2].name, "1pm");
    EXPECT_EQ(summary.products[0].name, "Pie");
    // The text "x" counts as 0 and the product's row is kept.
    EXPECT_EQ(summary.products[0].sales, 0);
    EXPECT_EQ(summary.products[0].categoryId, std::nullopt);
}

// A bar as "label | colour | fraction | value | caption".
QStringList barTexts(const SummarySectionLook& section)
{
    QStringList bars;
    for (const SummaryBarLook& bar : section.bars) {
        const char* colour = bar.colour == SummaryBarColour::cash       ? "cash"
                             : bar.colour == SummaryBarColour::category ? "category"
                                                                        : "accent";
        // The category id follows the colour when there is one, so "category c1" and a bare
        // "category" tell a product with a category from one without.
        const QString category = bar.categoryId ? " " + *bar.categoryId : QString();
        // Fractions are printed with six significant digits, which is why a sixth reads 0.166667.
        // An empty caption still leaves the last separator, as in "$0.00 | ".
        bars << QStringList{bar.label, QString::fromLatin1(colour) + category, QString::number(bar.fraction), bar.value,
                            bar.caption}
                    .join(" | ");
    }
    return bars;
}

// Each case turns one state of the read into a view and compares what it shows, whether it can be
// exported, its empty text and its bars. The bars are flattened to strings, so a wrong colour,
// fraction or caption shows up in one comparison.
TEST(SummaryViews, EachReadShowsItsStateAndEachBreakdownItsBars)
{
    SalesSummary week;
    week.period = SummaryPeriod::of(SummaryRange::thisWeek, d(2026, 3, 5));
    // The totals are sales, orders and quantity, in that order.
    week.current = {200, 8, 12};
    week.previous = {160, 6, 9};
    week.payments = {{"Cash", 60}, {"Card", 140}};
    // A row holds name, sales, orders, quantity and days. Monday occurs on two days, so its
    // caption is the average, 120 / 2 = $60.00 a day; weekdays with one day show their number of
    // sales instead.
    week.weekdays = {{"Monday", 120, 5, 0, 2}, {"Tuesday", 60, 1, 0, 1}, {"Wednesday", 20, 2, 0, 1}};
    week.hours = {{"9am", 150, 6}, {"10am", 50, 2}};
    week.products = {{"Flat white", 80, 0, 16, 0, QStringLiteral("c1")}, {"Pie", 20, 0, 2.5}};
    // The totals are kept from the week, so this still counts as a summary although its only
    // payment row is zero. The payments section stays with a bar of length 0 and no percentage,
    // and the breakdowns without rows give no section.
    SalesSummary unpaid = week;
    unpaid.payments = {{"Cash", 0}};
    unpaid.weekdays = unpaid.hours = unpaid.products = {};
    // All totals are zero here, which makes a finished read show the empty state, with the
    // period's label in its text.
    SalesSummary quiet;
    quiet.period = {SummaryRange::custom, d(2026, 1, 10), d(2026, 1, 10)};

    struct Case {
        const char* name;
        AsyncValue<SalesSummary> read;
        SummaryView::Shows shows;
        bool exportable;
        QString emptyText;
        QStringList sections;  // each title, then its bars
    };
    // A reload shows as loading even though it carries the earlier week, so old figures are
    // neither shown nor exported. Payment bars are shares of the total, 60 / 200 = 0.3, while the
    // other bars are measured against the largest in their section, 60 / 120 = 0.5 for Tuesday.
    const Case cases[] = {
        {"loading", AsyncValue<SalesSummary>::loading(), SummaryView::Shows::loading, false, {}, {}},
        {"reloading",
         AsyncValue<SalesSummary>::loadingAgain(AsyncValue<SalesSummary>::data(week),
                                                AsyncValue<SalesSummary>::Rerun::refresh),
         SummaryView::Shows::loading,
         false,
         {},
         {}},
        {"failed",
         AsyncValue<SalesSummary>::error(std::make_exception_ptr(std::runtime_error("down"))),
         SummaryView::Shows::failed,
         false,
         {},
         {}},
        {"no sales",
         AsyncValue<SalesSummary>::data(quiet),
         SummaryView::Shows::empty,
         false,
         "No sales recorded for 10 Jan 2026.",
         {}},
        {"a week",
         AsyncValue<SalesSummary>::data(week),
         SummaryView::Shows::summary,
         true,
         {},
         {"How customers paid", "Cash | cash | 0.3 | $60.00 | 30%", "Card | accent | 0.7 | $140.00 | 70%",
          "Busiest days", "Monday | accent | 1 | $120.00 | $60.00 a day", "Tuesday | accent | 0.5 | $60.00 | 1 sale",
          "Wednesday | accent | 0.166667 | $20.00 | 2 sales", "Busiest hours", "9am | accent | 1 | $150.00 | 6 sales",
          "10am | accent | 0.333333 | $50.00 | 2 sales", "Best sellers",
          "Flat white | category c1 | 1 | $80.00 | 16 sold", "Pie | category | 0.25 | $20.00 | 2.5 sold"}},
        {"payments worth nothing",
         AsyncValue<SalesSummary>::data(unpaid),
         SummaryView::Shows::summary,
         true,
         {},
         {"How customers paid", "Cash | cash | 0 | $0.00 | "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SummaryView view = SummaryView::of(c.read);
        EXPECT_EQ(view.shows, c.shows);
        EXPECT_EQ(view.exportable(), c.exportable);
        EXPECT_EQ(view.emptyText, c.emptyText);
        // Titles and bars go into one list in the order shown, so a section that is missing, extra
        // or out of place fails too.
        QStringList sections;
        for (const SummarySectionLook& section : view.sections)
            sections << section.title << barTexts(section);
        EXPECT_EQ(sections, c.sections);
        // Cards exist only beside a summary, one for each measure.
        EXPECT_EQ(view.cards.size(), c.shows == SummaryView::Shows::summary ? summaryMeasures().size() : 0);
    }

    // 200 against 160 is +25%. Last year was left at its defaults, so its line says there were no
    // sales and carries no change, while its flag stays true.
    const SummaryCardLook sales = summaryCardLook(summaryMeasures()[0], week);
    EXPECT_EQ(sales.value, "$200.00");
    EXPECT_EQ(sales.comparisons, (QList<SummaryComparisonLook>{{"Same days last week: $160.00", "+25%", true},
                                                               {"Last year: no sales", std::nullopt, true}}));
}

TEST(RevenueSeriesRules, MonthsBackDaysAndChartDays)
{
    // Going back by months keeps the day where it can and otherwise takes the month's last day: 31
    // May less three months is 28 February, or 29 in a leap year.
    EXPECT_EQ(revenueMonthsBack(d(2025, 5, 31), 3), d(2025, 2, 28));
    EXPECT_EQ(revenueMonthsBack(d(2024, 5, 31), 3), d(2024, 2, 29));
    EXPECT_EQ(revenueMonthsBack(d(2024, 2, 29), 12), d(2023, 2, 28));
    // A date may carry a time of day, which is cut off. The row whose date can't be read is
    // dropped, but a bad amount counts as 0 and its day stays.
    const QList<RevenueDay> days = revenueDaysFromRows({QJsonObject{{"paid_date", "2025-03-04T00:00:00"}, {"cash", "10.5"}},
                                                        QJsonObject{{"paid_date", "soon"}, {"cash", 1}},
                                                        QJsonObject{{"paid_date", "2025-03-05"}, {"card", "x"}}});
    EXPECT_EQ(days, (QList<RevenueDay>{{d(2025, 3, 4), 10.5, 0}, {d(2025, 3, 5), 0, 0}}));
    const QList<RevenueDay> mixed{{d(2025, 1, 1), 100, 0}, {d(2025, 1, 2), 5, 0}, {d(2025, 1, 3), 300, 0},
                                  {d(2025, 1, 4), 200, 0}, {d(2025, 1, 5), -15, 0}};
    // The days of 5 and -15 are left out beside 100, 300 and 200, and the rest keep their date
    // order.
    EXPECT_EQ(revenueChartDays(mixed), (QList<RevenueDay>{mixed[0], mixed[2], mixed[3]}));
    // A lone day without takings leaves nothing to draw.
    EXPECT_TRUE(revenueChartDays({{d(2025, 1, 1), 0, 0}}).isEmpty());
    // The last two columns hold the week's and the month's totals, written only on the last row of
    // each. 3 and 5 March share a week, so the second row carries 10 + 20 = $30.00 and the first
    // stays blank. 10 March starts a new week: $5.00, with $35.00 for the month. The plus stands
    // on the final row, whose week and month run on past it.
    const QList<QStringList> rows =
        revenueTableRows({{d(2025, 3, 3), 10, 0}, {d(2025, 3, 5), 0, 20}, {d(2025, 3, 10), 5, 0}});
    EXPECT_EQ(rows[0].mid(4), (QStringList{"", ""}));
    EXPECT_EQ(rows[1].mid(3), (QStringList{"$20.00", "$30.00", ""}));
    EXPECT_EQ(rows[2].mid(4), (QStringList{"$5.00 +", "$35.00 +"}));
}

// The revenue chart's date axis under Ctrl + wheel, a touchpad pinch and a drag, and a tap on a
// point, sent as the window system sends them.
class RevenueChartGestures : public testing::Test {
protected:
    void SetUp() override
    {
        RevenueChartPlan plan;
        plan.from = d(2025, 1, 1);
        plan.to = d(2025, 3, 31);
        // Each day is its date, then cash, then card. The tap test relies on the 100 of cash on 15
        // February.
        plan.current = {{d(2025, 1, 10), 40, 60}, {d(2025, 2, 15), 100, 50}, {d(2025, 3, 20), 80, 20}};
        plan.top = 200;
        plan.money = [](double value) { return CurrencyFormatter().format(value); };
        chart.reset(makeRevenueChart(plan, *presetFor("paper", false).tokens()));
        chart->resize(600, 300);
        chart->show();
        // Positions and widths mean nothing before the chart has been laid out, so this wait must
        // come before they are read below.
        ASSERT_TRUE(test::waitUntil([&] { return revenueChartPlotWidth(chart.get()) > 100; }));
        // The events go to the viewport, the part of a scroll area that receives the pointer's
        // input.
        viewport = qobject_cast<QAbstractScrollArea*>(chart.get())->viewport();
        // Both are measured once, with the whole span in view. Zooming changes the axis labels and
        // so the real plot width, which is why the tests allow a small tolerance after it.
        left = revenueChartPosition(chart.get(), d(2025, 1, 1), 0).x();
        width = revenueChartPlotWidth(chart.get());
    }

    // Returns whether the chart took the event. Qt creates events as accepted, so the flag is
    // cleared first; otherwise a wheel turn that nobody handled would look as if it had been
    // claimed.
    bool wheel(double x, int delta, Qt::KeyboardModifiers modifiers)
    {
        const QPointF at(x, 150);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        event.setAccepted(false);
        QApplication::sendEvent(viewport, &event);
        return event.isAccepted();
    }
    // The held buttons are those down after the event, so a release passes none while a press and
    // a drag pass the left button.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // The share of the whole span in view: 1 is all of it, 0.5 half.
    double factor() const { return revenueChartZoomOf(chart.get()).factor(); }
    // Where the view starts, as a share of the span. It runs from 0 to 1 less the factor, so half
    // the span can start no later than 0.5.
    double position() const { return revenueChartZoomOf(chart.get()).position(); }

    std::unique_ptr<QWidget> chart;
    QWidget* viewport = nullptr;
    double left = 0;
    double width = 0;
};

TEST_F(RevenueChartGestures, CtrlScrollZoomsAboutThePointerDownToTwoPercent)
{
    const double middle = left + width / 2;
    // An unmodified wheel turn may be taken or passed on, but either way it must not zoom.
    EXPECT_FALSE(wheel(middle, 200, Qt::NoModifier) && factor() != 1);
    EXPECT_EQ(factor(), 1);
    EXPECT_TRUE(wheel(middle, 200, Qt::ControlModifier));   // claimed: the page does not scroll
    // The factor is multiplied by exp(-delta / 200), so a turn of 200 leaves about 0.368 of the
    // span. The view then starts at 0.5 - 0.184 = 0.316, which keeps the date under the pointer in
    // place.
    EXPECT_NEAR(factor(), std::exp(-1.0), 1e-9);
    EXPECT_NEAR(position(), 0.5 - 0.5 * std::exp(-1.0), 1e-9);   // the middle stays the middle
    // Meta zooms like Ctrl, since Qt swaps the two keys on macOS. Ten more turns would shrink the
    // factor far below 0.02, so they reach the lower limit.
    for (int i = 0; i < 10; ++i)
        wheel(middle, 200, Qt::MetaModifier);
    EXPECT_DOUBLE_EQ(factor(), 0.02);
    EXPECT_NEAR(position(), 0.49, 2e-3);   // the plot narrows a little as the labels change
    // Turning back by 2000 would enlarge the view more than 20,000 times, so the factor stops at 1
    // and the start returns to 0.
    wheel(middle, -2000, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(factor(), 1);
    EXPECT_DOUBLE_EQ(position(), 0);
}

TEST_F(RevenueChartGestures, APinchZoomsADragMovesAndATapShowsTheDayAndItsValue)
{
    const QPointF middle(left + width / 2, 150);
    // A pinch value of 1.0 halves the span in view. With the middle held still, the half starts at
    // 0.25.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, middle,
                              middle, viewport->mapToGlobal(middle), 1.0, QPointF());
    QApplication::sendEvent(viewport, &pinch);
    EXPECT_DOUBLE_EQ(factor(), 0.5);
    EXPECT_DOUBLE_EQ(position(), 0.25);

    // Dragging a quarter of the plot to the right brings a quarter of the view's earlier days in.
    mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    // The view covers half the span, so a quarter of the plot is an eighth of the span: 0.25 -
    // 0.125 = 0.125.
    mouse(QEvent::MouseMove, middle + QPointF(width / 4, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, middle + QPointF(width / 4, 0), Qt::NoButton);
    EXPECT_NEAR(position(), 0.125, 2e-3);   // the plot narrows a little as the labels change
    EXPECT_DOUBLE_EQ(factor(), 0.5);
    EXPECT_FALSE(chart->property("tip").isValid());   // a drag is no tap
    mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    // Four plot widths to the left would start the view far past the end, so it stops where its
    // right edge meets the last day.
    mouse(QEvent::MouseMove, middle - QPointF(width * 4, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, middle - QPointF(width * 4, 0), Qt::NoButton);
    EXPECT_DOUBLE_EQ(position(), 0.5);   // no further than the span's end

    // The chart goes back to the full span and is redrawn first, because the position asked for
    // next depends on the zoom.
    resetRevenueChartZoom(chart.get());
    QApplication::processEvents();
    // Inside the cash band of 15 February, a little to one side of the day.
    const QPointF cash = revenueChartPosition(chart.get(), d(2025, 2, 15), 50) + QPointF(3, 0);
    mouse(QEvent::MouseButtonPress, cash, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, cash, Qt::NoButton);
    EXPECT_EQ(chart->property("tip").toString(), "15 Feb 2025\n$100.00");
}

class SummaryOnPostgres : public testing::Test {
protected:
    // Motion is reduced for the whole suite, so the pages' animations don't affect waits and
    // pictures. The teardown clears the override again, so suites that run later are not affected.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }
    // GoogleTest builds a new fixture for each test, so rows added or views dropped by one test
    // don't reach the next.
    void SetUp() override
    {
        peer.seedWeek();
        peer.open();
    }
    // Checked after every test of the suite: none of the requests the fake received may have had a
    // problem with its signature.
    void TearDown() override { EXPECT_TRUE(peer.fake.signatureProblems().isEmpty()); }

    test::ReportPeer peer;
};

TEST_F(SummaryOnPostgres, TheWeeksQueriesGiveTheSumsOfItsRows)
{
    const SummaryPeriod week = SummaryPeriod::of(SummaryRange::thisWeek, d(2026, 3, 5));
    const SalesSummary summary = test::runTask(salesSummary(*peer.container, week));
    // Sales are 5.5 + 4 + 11 + 3 = 23.5, from orders o1, o2 and o3 with 1 + 1 + 2 + 1 = 5 items.
    EXPECT_EQ(summary.current, (SummaryTotals{23.5, 3, 5}));   // the other shop's 100 left out
    EXPECT_EQ(summary.previous, (SummaryTotals{5.5, 1, 1}));
    EXPECT_EQ(summary.lastYear, (SummaryTotals{5, 1, 1}));
    ASSERT_EQ(summary.payments.size(), 2);
    EXPECT_EQ(summary.payments[0], (SummaryRow{.name = "Cash", .sales = 9.5}));
    EXPECT_NEAR(summary.payments[1].sales, 14.2, 1e-9);   // card and online with the fee; no account
    QStringList days;
    for (const SummaryRow& row : summary.weekdays)
        days << QStringLiteral("%1 %2 %3 %4").arg(row.name).arg(row.sales).arg(row.orders).arg(row.days);
    // Each text is the weekday, its sales, its orders and how many such days had sales. Wednesday
    // sold nothing and has no row, rather than one of zeros.
    EXPECT_EQ(days, (QStringList{"Monday 9.5 1 1", "Tuesday 11 1 1", "Thursday 3 1 1"}));
    QStringList hours;
    for (const SummaryRow& row : summary.hours)
        hours << row.name;
    // Hours are in the order of the day, not of the week or the takings: 8am comes from Thursday's
    // sale, yet stands first.
    EXPECT_EQ(hours, (QStringList{"8am", "9am", "12pm"}));
    ASSERT_EQ(summary.products.size(), 3);
    // Products are ordered by sales: 5.5 + 11 = 16.5 for the flat white, then the muffin's 4, then
    // 3. The name that looks like a formula comes back as it was stored.
    EXPECT_EQ(summary.products[0], (SummaryRow{.name = "Flat white", .sales = 16.5, .qty = 3, .categoryId = "c1"}));
    EXPECT_EQ(summary.products[2].name, "=1+1");
    EXPECT_EQ(summary.categories.size(), 3);
    // The sale without a category is gathered under a name of its own, so the categories still add
    // up to the week's total.
    EXPECT_EQ(summary.categories[2].name, "No category");
    // One query gives the totals of all three periods, and five more give the breakdowns.
    EXPECT_EQ(peer.fake.queries().size(), 6);
    EXPECT_TRUE(peer.fake.queries().contains(summaryTotalsSql(week)));
}

TEST_F(SummaryOnPostgres, ALongCustomRangeCountsADayEverySpanHoldsInEach)
{
    const QDate today = d(2026, 3, 5);
    // Both ends count, so 199 days back makes a range of 200 days, from 18 August 2025.
    const SummaryPeriod period{SummaryRange::custom, today.addDays(-199), today};
    ASSERT_TRUE(summarySpansOverlap(period));
    // 5 March 2025 lies in both the previous 200 days and the same dates a year back.
    peer.sale("s1", "2025-03-05 11:00", "o7", "p-flat", "Flat white", "c1", 7, 1);
    peer.sale("s1", "2025-08-01 11:00", "o8", "p-flat", "Flat white", "c1", 2, 1);   // previous only
    const SalesSummary summary = test::runTask(salesSummary(*peer.container, period));
    // The expected sums are computed straight from the table, as a check that doesn't use the
    // service's own SQL. The table isn't filtered as the view is, so the shop has to be named
    // here.
    const QJsonArray lastYear = peer.pg.rows(
        QStringLiteral("SELECT sum(net_amount) AS sales, count(DISTINCT order_id) AS orders FROM sale_item WHERE site_id = "
                       "'s1' AND sold_at_local::date BETWEEN '%1' AND '%2'")
            .arg(period.lastYear().from.toString(Qt::ISODate), period.lastYear().to.toString(Qt::ISODate)));
    EXPECT_DOUBLE_EQ(summary.lastYear.sales, lastYear[0].toObject().value("sales").toDouble());
    EXPECT_EQ(summary.lastYear.orders, lastYear[0].toObject().value("orders").toInt());
    EXPECT_DOUBLE_EQ(summary.lastYear.sales, 5 + 7);
    // The previous span ends on 17 August 2025, so it holds the added 7 and 2 as well as the 5
    // seeded on 4 March 2025. Last year's span holds the 7 and the 5 too: where spans overlap, a
    // sale counts in full in each.
    EXPECT_DOUBLE_EQ(summary.previous.sales, 7 + 2 + 5);   // 24 Feb 2026 is past the previous span: from-200 .. from-1
    // Overlapping spans each get a totals query of their own: three in place of one, plus the five
    // breakdowns.
    EXPECT_EQ(peer.fake.queries().size(), 8);
    EXPECT_TRUE(peer.fake.queries().contains(summarySpanTotalsSql("lastYear", period.lastYear())));
}

TEST_F(SummaryOnPostgres, TheRevenueSeriesHoldsTheSpanAndTheYearBefore)
{
    const RevenueSeries series = test::runTask(revenueSeries(*peer.container, 3));
    // Three months before 5 March is 5 December. The series lists only days with payments, so the
    // sale of 24 February, which has none, adds no day.
    EXPECT_EQ(series.from, d(2025, 12, 5));
    EXPECT_EQ(series.to, d(2026, 3, 5));
    ASSERT_EQ(series.days.size(), 3);
    EXPECT_EQ(series.days[0], (RevenueDay{d(2026, 3, 2), 9.5, 0}));
    // The card amount includes its fee: 11 + 0.2.
    EXPECT_NEAR(series.days[1].card, 11.2, 1e-9);
    EXPECT_EQ(series.lastYear, (QList<RevenueDay>{{d(2025, 3, 4), 5, 0}}));
}

TEST_F(SummaryOnPostgres, AFailedQueryOffersRetryAndNoShopSaysSo)
{
    // Only the payments view goes, so the other queries could still succeed. One failure is enough
    // to make the whole page show the error instead of a partial summary.
    peer.pg.exec("DROP VIEW v_payment");
    SummaryPage page(*peer.container);
    ASSERT_TRUE(test::waitUntil([&] { return page.shows() != SummaryPage::Shows::loading; }));
    ASSERT_NE(page.loadError(), nullptr);
    EXPECT_EQ(page.loadError()->retryButton()->text(), "Retry");
    EXPECT_EQ(page.loadError()->text(), "Couldn't load this report.");   // the database's own words go to the log
    EXPECT_FALSE(page.pdfButton()->isEnabled());
    // The view comes back exactly as it was, so the retry can only succeed if it runs the queries
    // again instead of keeping the failed result.
    peer.pg.exec("CREATE VIEW v_payment AS SELECT paid_at::date AS paid_date, type, amount, card_fee FROM payment "
                 "WHERE site_id = ANY (reporting.authorized_sites())");
    page.loadError()->retryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page.shows() == SummaryPage::Shows::summary; }));
    EXPECT_TRUE(page.pdfButton()->isEnabled());

    // Clearing the id is enough to leave no shop open, although the container still holds the
    // site. The revenue page is built after this, so its first read already finds none.
    peer.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    MonthReportsPage revenue(*peer.container);
    ASSERT_TRUE(test::waitUntil([&] { return revenue.shows() != MonthReportsPage::Shows::loading; }));
    ASSERT_NE(revenue.loadError(), nullptr);
    EXPECT_TRUE(revenue.loadError()->text().contains("No shop is open.")) << revenue.loadError()->text().toStdString();
}

// A stage whose sign-in service sends no reporting address: both report tabs say so in the shop's
// words, in full, with no exception's name; nothing is sent anywhere.
TEST_F(SummaryOnPostgres, WithoutAReportingAddressSummaryAndRevenueSayReportsAreNotSetUp)
{
    peer.s.service.setSettings(test::FakeSignInService::fullSettings());
    peer.s.signIn();
    // A new container is opened after the sign-in, so nothing read before it is kept. The query
    // count taken next is compared again at the end, to prove that neither tab reached the fake.
    peer.open();
    const int asked = static_cast<int>(peer.fake.queries().size());
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    SalesReportsScreen screen(*peer.container, ReportsTab::summary);
    screen.resize(480, 800);
    screen.show();
    auto* summary = qobject_cast<SummaryPage*>(screen.page(ReportsTab::summary));
    ASSERT_TRUE(test::waitUntil([&] { return summary->shows() != SummaryPage::Shows::loading; }));
    ASSERT_NE(summary->loadError(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(summary->loadError()->text(), "Reports are not set up for this shop");
    auto* sentence = summary->loadError()->findChild<QLabel*>("reportLoadErrorText");
    ASSERT_NE(sentence, nullptr);
    // A wrapped label that is lower than its text needs at this width would cut off the last line,
    // and the narrow window makes wrapping likely.
    EXPECT_GE(sentence->height(), sentence->heightForWidth(sentence->width())) << "the sentence is shown whole";
    EXPECT_FALSE(summary->pdfButton()->isEnabled());
    EXPECT_FALSE(summary->csvButton()->isEnabled());
    test::expectScreenshot(screen, QStringLiteral("reports_not_set_up_480"));

    screen.showTab(ReportsTab::revenue);
    auto* revenue = qobject_cast<MonthReportsPage*>(screen.page(ReportsTab::revenue));
    ASSERT_TRUE(test::waitUntil([&] { return revenue->shows() != MonthReportsPage::Shows::loading; }));
    ASSERT_NE(revenue->loadError(), nullptr);
    EXPECT_EQ(revenue->loadError()->text(), "Reports are not set up for this shop");
    EXPECT_EQ(static_cast<int>(peer.fake.queries().size()), asked);
}

TEST_F(SummaryOnPostgres, PickDatesTakesOneRangeAndCancelKeepsThePeriod)
{
    SummaryPage page(*peer.container);
    page.resize(800, 900);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return page.shows() == SummaryPage::Shows::summary; }));
    const SummaryPeriod week = page.period();
    // Clicks the chip and waits for the dialog to appear, since it need not be there as soon as
    // the click returns. It gives null on a timeout, so the callers check before using it.
    const auto open = [&]() -> QDialog* {
        page.findChild<PosChip*>("Pick dates")->click();
        QDialog* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (dialog = page.findChild<QDialog*>("summaryRangePicker")) != nullptr; }));
        return dialog;
    };
    QDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    auto* calendar = dialog->findChild<DayRangeCalendar*>();
    auto* save = dialog->findChild<QPushButton*>("dayRangeSave");
    EXPECT_EQ(calendar->range(), (DayRange{week.from, week.to}));   // opens on the period shown
    EXPECT_EQ(calendar->maximumDate(), d(2026, 3, 5));
    EXPECT_EQ(calendar->minimumDate(), d(2021, 1, 1));
    // The first tap only sets a start. Until the second there is no range, and Save stays off so
    // that half a choice can't be applied.
    calendar->tap(d(2026, 3, 1));
    EXPECT_EQ(calendar->range(), std::nullopt);
    EXPECT_FALSE(save->isEnabled());
    // 20 February lies before 1 March, so it becomes the new start instead of an end, and 4 March
    // then completes the range.
    calendar->tap(d(2026, 2, 20));   // before the start: starts again
    calendar->tap(d(2026, 3, 4));
    EXPECT_EQ(dialog->findChild<QLabel*>("dayRangeChosen")->text(), "20 Feb 2026 - 4 Mar 2026");
    save->click();
    ASSERT_TRUE(test::waitUntil([&] { return page.period().range == SummaryRange::custom; }));
    EXPECT_EQ(page.period().from, d(2026, 2, 20));
    EXPECT_EQ(page.period().to, d(2026, 3, 4));
    ASSERT_TRUE(test::waitUntil([&] { return page.shows() == SummaryPage::Shows::summary; }));

    const SummaryPeriod picked = page.period();
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The second dialog has a calendar of its own, so it is looked up again. The single tap leaves
    // a choice half made, which Cancel must throw away.
    dialog->findChild<DayRangeCalendar*>()->tap(d(2026, 1, 2));
    dialog->findChild<QPushButton*>("dayRangeCancel")->click();
    ASSERT_TRUE(test::waitUntil([&] { return page.findChild<QDialog*>("summaryRangePicker") == nullptr; }));
    EXPECT_EQ(page.period(), picked);
    EXPECT_EQ(page.shows(), SummaryPage::Shows::summary);
}

TEST_F(SummaryOnPostgres, AWeekWithoutSalesSaysSoAndOffersNoExport)
{
    SummaryPage page(*peer.container);
    // A range of one day with no seeded sale. The read succeeds with zero totals, which must show
    // as empty and not as an error.
    page.custom(d(2026, 1, 10), d(2026, 1, 10));
    ASSERT_TRUE(test::waitUntil([&] { return page.shows() == SummaryPage::Shows::empty; }));
    EXPECT_EQ(page.texts(), QStringList{"No sales recorded for 10 Jan 2026."});
    EXPECT_FALSE(page.csvButton()->isEnabled());
    EXPECT_FALSE(page.pdfButton()->isEnabled());
}

TEST_F(SummaryOnPostgres, PicturesOfTheSummaryAndTheRevenueTabs)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Two themes at two widths make four screens, each pictured on both tabs.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SalesReportsScreen screen(*peer.container, ReportsTab::summary);
            screen.resize(width, 1100);
            screen.show();
            auto* summary = qobject_cast<SummaryPage*>(screen.page(ReportsTab::summary));
            ASSERT_NE(summary, nullptr);
            ASSERT_TRUE(test::waitUntil([&] { return summary->shows() == SummaryPage::Shows::summary; }));
            // Lets pending layout and painting finish, so the texts and the picture belong to the
            // final state.
            QApplication::processEvents();
            const QStringList texts = summary->texts();
            EXPECT_TRUE(texts.contains("$23.50")) << texts.join("|").toStdString();
            EXPECT_TRUE(texts.contains("Flat white"));
            EXPECT_TRUE(texts.contains("How customers paid"));
            test::expectScreenshot(screen, QStringLiteral("reports_summary_%1_%2").arg(preset).arg(width));
            EXPECT_EQ(test::cutAtTheRight(screen), QStringList());

            screen.showTab(ReportsTab::revenue);
            auto* revenue = qobject_cast<MonthReportsPage*>(screen.page(ReportsTab::revenue));
            ASSERT_NE(revenue, nullptr);
            ASSERT_TRUE(test::waitUntil([&] { return revenue->shows() == MonthReportsPage::Shows::series; }));
            QApplication::processEvents();
            // Revenue comes from payments, not from sale lines: 9.5 cash + 11.2 card with its fee
            // + 3 online = 23.7, while the summary shows 23.5. The 40 on account is left out.
            EXPECT_EQ(revenue->cards().value("Total Revenue"), (QStringList{"$23.70", "Last year: $5.00"}));
            // 9.5 / 23.7 is 40.08%, shown as a whole percent.
            EXPECT_EQ(revenue->cards().value("Cash").value(1), "40% of total");
            EXPECT_NE(revenue->chart(), nullptr);
            test::expectScreenshot(screen, QStringLiteral("reports_revenue_%1_%2").arg(preset).arg(width));
            EXPECT_EQ(test::cutAtTheRight(screen), QStringList());

            // The summary kept its period and result while the other tab showed.
            screen.showTab(ReportsTab::summary);
            EXPECT_EQ(summary->shows(), SummaryPage::Shows::summary);
        }
    }
}

// The texts of a card's labels in order, each with its tone when it has one.
QStringList cardLines(QWidget* card)
{
    QStringList lines;
    for (QLabel* label : card->findChildren<QLabel*>()) {
        const QString tone = label->property("textTone").toString();
        // Only the tones for a good and a bad change are written out, so other labels compare by
        // their text alone.
        lines << label->text() + (tone == "statusPass" || tone == "statusFail" ? " [" + tone + "]" : QString());
    }
    return lines;
}

TEST(SummaryParts, TheKpiCardComparesWithTheColourOfTheChange)
{
    const SummaryMeasure& sales = summaryMeasures()[0];
    // Builds a card for the given sales and returns its lines. The orders follow the sales, none
    // where the sales are 0, so a period given 0 is one without any sales.
    const auto card = [&](double now, double before, double lastYear) {
        SalesSummary summary;
        summary.period = SummaryPeriod::of(SummaryRange::thisWeek, d(2026, 3, 5));
        summary.current = {now, 1, 1};
        summary.previous = {before, before > 0 ? 1 : 0, 1};
        summary.lastYear = {lastYear, lastYear > 0 ? 1 : 0, 1};
        std::unique_ptr<QWidget> made(summaryKpiCard(sales, summary));
        return cardLines(made.get());
    };
    EXPECT_EQ(card(110, 100, 0), (QStringList{"Sales", "$110.00", "Same days last week: $100.00", "+10% [statusPass]",
                                              "Last year: no sales"}));
    // No change takes the good tone, like a rise. 100 against 95 is 5.26%, which reads +5%.
    EXPECT_EQ(card(100, 100, 95).mid(2), (QStringList{"Same days last week: $100.00", "0% [statusPass]",
                                                      "Last year: $95.00", "+5% [statusPass]"}));
    EXPECT_EQ(card(95, 100, 100).mid(2), (QStringList{"Same days last week: $100.00", "-5% [statusFail]", "Last year: $100.00",
                                                      "-5% [statusFail]"}));
    // Zero sales now are still shown as an amount; the words "no sales" appear only for a period
    // compared with.
    EXPECT_EQ(card(0, 100, 0).value(1), "$0.00");
}

TEST(SummaryParts, ABarRowTakesOneLineFrom520AndClampsItsFraction)
{
    // The fraction of 1.5 would draw a bar longer than its track, so it is held at 1; the last
    // check does the same at the lower end, where -0.2 becomes 0.
    SummaryBarRow row("Flat white with a long name that is cut", std::nullopt, 1.5, "$20.00", "4 sold");
    row.resize(520, 60);
    row.show();
    EXPECT_TRUE(row.isOneLine());
    EXPECT_EQ(row.fraction(), 1);
    // The layout has to run before the bar's position is read, here and again after the resize, or
    // the comparison would use old places.
    QApplication::processEvents();
    const int barTop = row.bar()->y();
    row.resize(519, 60);
    EXPECT_FALSE(row.isOneLine());
    QApplication::processEvents();
    EXPECT_GT(row.bar()->y(), barTop);   // under the label now
    // Growing again brings the single line back, so the form follows the width both ways and not
    // just the first size.
    row.resize(900, 60);
    EXPECT_TRUE(row.isOneLine());
    EXPECT_EQ(SummaryBarRow("Card", QColor(Qt::red), -0.2, "$0.00", {}).fraction(), 0);
}

TEST_F(SummaryOnPostgres, TheScreenOpensOnItsRouteTabAndKeepsTheSummaryPeriodButNotTheDay)
{
    // The daily tab's reads go to a port nobody listens on.
    peer.open({dynamoServiceProvider.overrideWithValue(std::make_shared<DynamoService>(
        test::localDynamoClient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(test::closedLoopbackPort()))),
        [] { return QStringLiteral("brelvo-data"); }, peer.s.clock))});
    {
        // Two short-lived screens check that a tab's name leads to the right tab. They are gone
        // before the main screen is made.
        SalesReportsScreen monthly(*peer.container, reportsTabNamed("revenue"));
        EXPECT_EQ(monthly.currentTab(), ReportsTab::revenue);
        SalesReportsScreen daily(*peer.container, reportsTabNamed("daily"));
        EXPECT_EQ(daily.currentTab(), ReportsTab::daily);
    }
    auto screen = std::make_unique<SalesReportsScreen>(*peer.container, ReportsTab::summary);
    screen->resize(1000, 900);
    screen->show();
    auto* summary = qobject_cast<SummaryPage*>(screen->page(ReportsTab::summary));
    ASSERT_NE(summary, nullptr);
    // Changes the period before leaving the tab, so a page built anew on return would show its
    // default instead of last month.
    summary->choose(SummaryRange::lastMonth);
    screen->showTab(ReportsTab::daily);
    auto* day = qobject_cast<DayReportsPage*>(screen->page(ReportsTab::daily));
    ASSERT_NE(day, nullptr);
    // The day starts as today by the fixed clock, 5 March. It is then moved to 1 March, so that
    // the check at the end can tell a kept day from a fresh one.
    EXPECT_EQ(day->selectedDay(), d(2026, 3, 5));
    day->selectDay(d(2026, 3, 1));
    screen->showTab(ReportsTab::summary);
    // The same page object comes back, which is why its period is still last month.
    EXPECT_EQ(screen->page(ReportsTab::summary), summary);
    EXPECT_EQ(summary->period().range, SummaryRange::lastMonth);

    // The old screen is destroyed before the next one is built, and the day page is looked up
    // again. The container stays the same, so the return to 5 March shows that the chosen day
    // isn't kept there.
    screen.reset();
    screen = std::make_unique<SalesReportsScreen>(*peer.container, ReportsTab::daily);
    day = qobject_cast<DayReportsPage*>(screen->page(ReportsTab::daily));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->selectedDay(), d(2026, 3, 5));
}

}  // namespace sales_summary_test_cases
