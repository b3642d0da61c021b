// The day report's figures from its rows, and its reads of DynamoDB Local: the day's key range
// in whole-hour and half-hour zones, every result page, and this register's payments only.

#include "day_report_cloud.h"
#include "run_task.h"

#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/model/payment_info.h"
#include "features/settings/services/day_reports_controller.h"
#include "features/settings/ui/reports/day_report_look.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace brelvo;

namespace day_report_test_cases {

// The stamps below carry this zone's own offsets: +13:00 in March 2026, while daylight time runs,
// and +12:00 in July.
const QTimeZone kAuckland("Pacific/Auckland");

// The date goes in as the text it is given, so a test can also pass an empty one or one that is no
// time.
QJsonObject order(const QString& sk, const QString& date, double sale, const QJsonArray& items = {})
{
    return {{"sk", sk}, {"date", date}, {"total", QJsonObject{{"sale", sale}}}, {"items", items}};
}

// Makes a line already joined to its order, the shape that dayReportOf takes in data.items. The
// price is that of the whole line: no figure below multiplies it by qty.
QJsonObject line(const QString& sk, const QString& date, const QString& name, const QJsonValue& cat, double price,
                 const QJsonValue& qty = QJsonValue::Undefined)
{
    QJsonObject made{{"sk", sk}, {"date", date}, {"name", name}, {"cat", cat}, {"price", price}};
    // A line without qty must lack the key altogether, since a missing quantity counts as one item
    // while a null or a text is a case of its own.
    if (!qty.isUndefined())
        made.insert("qty", qty);
    return made;
}

// The hours that hold data, and the first and last hour expected on the axis.
struct AxisCase {
    QList<int> hours;
    DayReportAxis axis;
};
class DayReportAxisTable : public ::testing::TestWithParam<AxisCase> {};
TEST_P(DayReportAxisTable, RunsAnHourBeyondTheDataAndAtLeastNineToSix)
{
    EXPECT_EQ(dayReportAxisOf(GetParam().hours), GetParam().axis);
}
// One hour is added at each end of the data, then the axis is widened to 9 and 18 if it falls
// short. Hour 12 alone gives 11 to 13, widened to 9 to 18; 10 and 17 give exactly 9 and 18; 7 and
// 21 give 6 and 22. Hours 0 and 23 give -1 and 24, so the axis is not held inside the day.
INSTANTIATE_TEST_SUITE_P(Hours, DayReportAxisTable,
                         ::testing::Values(AxisCase{{}, {9, 18}}, AxisCase{{12}, {9, 18}}, AxisCase{{10, 17}, {9, 18}},
                                           AxisCase{{7, 21}, {6, 22}}, AxisCase{{0, 23}, {-1, 24}}));

TEST(DayReportLook, QuantitiesCountAsTheFiguresAndTheChartsEachNeedThem)
{
    // Only zeros after the decimal point go: 10 keeps its zero, and 0.125 keeps all three
    // decimals.
    const QList<std::pair<double, QString>> labels{{12, "12"}, {2.5, "2.5"}, {0.125, "0.125"}, {3.25, "3.25"}, {4, "4"},
                                                   {0, "0"}, {10, "10"}};
    for (const auto& [quantity, text] : labels)
        EXPECT_EQ(dayReportItemsLabel(quantity), text) << quantity;

    // Two ways of counting are kept apart. The counted quantity keeps a fraction, so 0.5 stays
    // 0.5.
    EXPECT_EQ(dayReportCountedQuantity(QJsonObject{}), 1);
    EXPECT_EQ(dayReportCountedQuantity(QJsonObject{{"qty", 0.5}}), 0.5);
    // Here a fractional quantity stands for one item, as something sold by weight would, and a
    // whole one keeps its number even when stored as text. A text that is no number counts 0, not
    // the 1 of a missing qty.
    EXPECT_EQ(dayReportWholeQuantity(QJsonObject{{"qty", 0.5}}), 1);
    EXPECT_EQ(dayReportWholeQuantity(QJsonObject{{"qty", 3}}), 3);
    EXPECT_EQ(dayReportWholeQuantity(QJsonObject{{"qty", "2"}}), 2);
    EXPECT_EQ(dayReportWholeQuantity(QJsonObject{{"qty", "lots"}}), 0);

    // The limit is 15 characters, dots included: the first name has 20 and keeps its first 12 plus
    // three dots, the second has exactly 15 and stays whole.
    EXPECT_EQ(dayReportAxisLabel("Flat white large oat"), "Flat white l...");
    EXPECT_EQ(dayReportAxisLabel("Fifteen letters"), "Fifteen letters");
}

TEST(DayReportLook, AnEmptyDayReadsZeroEverywhereWithOnlyTheAxisOfNineToSix)
{
    // The averages and shares divide by the order count and by the revenue, both zero here. Each
    // must come out as 0, as a NaN would fail the comparison and reach the screen as text.
    const DayReport report = dayReportOf({}, kAuckland);
    EXPECT_EQ(report.orderCount, 0);
    EXPECT_EQ(report.totalRevenue(), 0);
    EXPECT_EQ(report.averageOrder(), 0);
    EXPECT_EQ(report.itemsPerOrder(), 0);
    EXPECT_EQ(report.cashShare(), 0);
    EXPECT_EQ(report.cardShare(), 0);
    EXPECT_FALSE(report.peakHour());
    EXPECT_EQ(report.axis(), (DayReportAxis{9, 18}));
    EXPECT_TRUE(report.topItems.isEmpty());
}

TEST(DayReportLook, TheFiguresOfADay)
{
    // One day that brings the awkward rows together: a total stored as text, a UTC stamp,
    // fractional and missing quantities, a null category and a payment type in small letters. The
    // expected figures below are all worked out from these rows.
    DayReportData data;
    data.orders = {order("ORDER#1", "2026-03-05T07:15:00.000+13:00", 10),
                   order("ORDER#2", "2026-03-05T12:05:00.000+13:00", 30),
                   order("ORDER#3", "2026-03-05T12:40:00.000+13:00", 0),
                   order("ORDER#4", "2026-03-05T21:40:00.000Z", 0)};
    data.orders[3].insert("total", QJsonObject{{"sale", "30"}});   // stored as text: read from it
    // The flat white comes in three lines with quantities 2, none and 2.7, and the last has no
    // category. The muffin's 0.5 and the flat white's 2.7 are there because the figures, the
    // charts and the category summary each treat a fraction differently.
    data.items = {line("ORDER#1", "2026-03-05T07:15:00.000+13:00", "Flat white", "Coffee", 5, 2),
                  line("ORDER#2", "2026-03-05T12:05:00.000+13:00", "Muffin", "Food", 6, 0.5),
                  line("ORDER#2", "2026-03-05T12:05:00.000+13:00", "Flat white", "Coffee", 5),
                  line("ORDER#3", "2026-03-05T12:40:00.000+13:00", "Flat white", QJsonValue::Null, 15, 2.7),
                  line("ORDER#4", "2026-03-05T21:40:00.000Z", "Toastie", "Food", 30)};
    // Cash is 35.5. Card is 20 + 0.3 + 4.2 = 24.5, where the last payment has its type in small
    // letters and its amount as text, and both must still be read.
    data.payments = {QJsonObject{{"type", "CASH"}, {"amt", 35.5}}, QJsonObject{{"type", "CARD"}, {"amt", 20}, {"fee", 0.3}},
                     QJsonObject{{"type", "ACCOUNT"}, {"amt", 15}}, QJsonObject{{"type", "card"}, {"amt", "4.2"}}};
    const DayReport report = dayReportOf(data, kAuckland);

    EXPECT_EQ(report.orderCount, 4);
    // 10 + 30 + 0 + 30, the last read from the text "30".
    EXPECT_DOUBLE_EQ(report.ordersValue, 70);
    // The items sold keep their fractions, unlike the hour and top item quantities further down;
    // the lines without qty add 1 each.
    EXPECT_DOUBLE_EQ(report.itemsSold, 2 + 0.5 + 1 + 2.7 + 1);
    EXPECT_DOUBLE_EQ(report.cash, 35.5);
    EXPECT_DOUBLE_EQ(report.card, 24.5);   // the fee counts, the account payment does not
    // 35.5 of 60, the revenue being cash plus card, is 59.1667 percent. This share is not cut to a
    // whole number, as the category shares are.
    EXPECT_NEAR(report.cashShare(), 59.166, 0.001);
    // "Z" keeps its UTC hour: 21.
    QList<int> hours;
    for (const DayReportHour& hour : report.hours)
        hours << hour.hour;
    EXPECT_EQ(hours, (QList<int>{7, 12, 21}));
    // Hours 7 to 21 with one more at each end.
    EXPECT_EQ(report.axis(), (DayReportAxis{6, 22}));
    // With several hours of data the column has a fixed width; a day with a single hour takes the
    // narrow one tested further down.
    EXPECT_EQ(report.columnWidth(), 0.7);
    EXPECT_EQ(report.hours[1].orders, 2);
    EXPECT_DOUBLE_EQ(report.hours[1].itemsQuantity, 1 + 1 + 1);   // 0.5 and 2.7 count one item each
    // 12:00 and 21:00 both took 30: the later one is the peak; 12:00 the busiest.
    EXPECT_EQ(report.peakHour()->hour, 21);
    // Busiest goes by the number of orders, so 12:00 wins with two against one, though its revenue
    // only ties with 21:00.
    EXPECT_EQ(report.busiestHour()->hour, 12);

    // Ranked by value: Toastie 30, Flat white 25, Muffin 6.
    ASSERT_EQ(report.topItems.size(), 3);
    EXPECT_EQ(report.topItems[0].name, "Toastie");
    EXPECT_EQ(report.topItems[1].name, "Flat white");
    // The three line prices 5 + 5 + 15 added as they stand. Multiplying by quantity would count
    // the first line twice.
    EXPECT_DOUBLE_EQ(report.topItems[1].value, 25);
    // The quantities 2, none and 2.7 count 2, 1 and 1, by the same rule as the hours.
    EXPECT_DOUBLE_EQ(report.topItems[1].quantity, 2 + 1 + 1);
    EXPECT_EQ(report.topItems[1].category, "Unknown");   // its last line carries no category

    // Food has 6 + 30 = 36, the line without a category 15 and Coffee 10, which sets the order.
    // The null category is called "Uncategorized" here but "Unknown" among the top items.
    ASSERT_EQ(report.categories.size(), 3);
    EXPECT_EQ(report.categories[0].name, "Food");
    EXPECT_DOUBLE_EQ(report.categories[0].summaryQuantity, 1);   // 0.5 counts 0, the toastie 1
    // The same two lines as above, but by the chart's rule: the half muffin counts 1 and the
    // toastie 1.
    EXPECT_DOUBLE_EQ(report.categories[0].quantity, 2);
    EXPECT_EQ(report.categories[1].name, "Uncategorized");
    EXPECT_EQ(report.categories[1].summaryQuantity, 2);   // 2.7 cut to 2
    EXPECT_EQ(report.categories[0].share, 59);   // 36 of 61
}

TEST(DayReportLook, OneHourOfDataDrawsANarrowColumnAndSharesAreCut)
{
    DayReportData data;
    data.orders = {order("ORDER#1", "2026-03-05T12:05:00+13:00", 10)};
    // The single hour 12 draws the axis from 9 to 18, and the divisor equals the nine hours
    // between them.
    EXPECT_DOUBLE_EQ(dayReportOf(data, kAuckland).columnWidth(), 0.3 / 9);

    // The lines have an empty date, so they belong to no hour, yet their categories must still be
    // ranked. Each has 10 of 30, which is 33.33 percent and shown as 33; the three shares add up
    // to 99 and nothing is spread to reach 100.
    data.items = {line("ORDER#1", "", "a", "A", 10), line("ORDER#1", "", "b", "B", 10), line("ORDER#1", "", "c", "C", 10)};
    for (const DayReportRank& category : dayReportOf(data, kAuckland).categories)
        EXPECT_EQ(category.share, 33);
}

TEST(DayReportLook, WastageGroupsByTheSitesCategoryAndRoundsItsQuantity)
{
    Category coffee;
    coffee.id = "c1";
    coffee.name = "Coffee";
    // An empty catId stands for a log without a category, as against "gone", an id that the site's
    // list does not hold.
    const auto log = [](std::optional<QString> catId, double quantity, double cost) {
        WastageLog made;
        made.catId = std::move(catId);
        made.quantity = quantity;
        made.totalCost = cost;
        return made;
    };
    // Coffee takes 3 + 2 = 5. The unknown id and the missing one fall into a single
    // "Uncategorized" entry of 5 + 1 = 6, which therefore comes first. Coffee's share is 5 of 11,
    // 45.45 percent, shown as 45.
    const WastageReport report = wastageReportOf({log("c1", 1.5, 3), log("c1", 1.0, 2), log("gone", 1, 5), log({}, 2, 1)}, {coffee});
    EXPECT_DOUBLE_EQ(report.totalCost, 11);
    ASSERT_EQ(report.entries.size(), 2);
    EXPECT_EQ(report.entries[0].name, "Uncategorized");
    EXPECT_DOUBLE_EQ(report.entries[0].value, 6);
    EXPECT_EQ(report.entries[1].name, "Coffee");
    EXPECT_EQ(std::llround(report.entries[1].summaryQuantity), 3);   // 2.5 rounds up
    EXPECT_EQ(report.entries[1].share, 45);
}

TEST(DayReportLook, TheWastageWindowOfADayOfTwentyThreeHoursEndsBeforeTheNextMidnight)
{
    // Sunday 29 September 2024: New Zealand's clocks go forward at 02:00.
    const QPair<QDateTime, QDateTime> sunday = dayReportWastageWindow(QDate(2024, 9, 29), kAuckland);
    const QPair<QDateTime, QDateTime> monday = dayReportWastageWindow(QDate(2024, 9, 30), kAuckland);
    // The day has 23 hours and the window stops short of the next midnight. Had the end been made
    // by adding 24 hours, it would fall at 00:59:59 on Monday, and the wastage of that first hour
    // would count on both days.
    EXPECT_EQ(sunday.first.secsTo(sunday.second), 23 * 3600 - 1);
    const QDateTime lateSunday(QDate(2024, 9, 29), QTime(23, 30), kAuckland);
    const QDateTime mondayMidnight(QDate(2024, 9, 30), QTime(0, 0), kAuckland);
    const auto inside = [](const QPair<QDateTime, QDateTime>& window, const QDateTime& at) {
        return window.first <= at && at <= window.second;   // both ends count, as the wastage read does
    };
    // The last hour of the short day is still Sunday's, while the midnight stamp belongs to Monday
    // alone. With both ends counted, a window ending exactly at midnight would put it in both.
    EXPECT_TRUE(inside(sunday, lateSunday));
    EXPECT_FALSE(inside(sunday, mondayMidnight));
    EXPECT_TRUE(inside(monday, mondayMidnight));
}

TEST(DayReportLines, CarryTheirOrderAndTheCurrentCategory)
{
    Category coffee;
    coffee.id = "c1";
    coffee.name = "Coffee";
    coffee.color = "FFAA5500";
    // The stored item holds only a catId; the category's name and colour have to come from the
    // list passed to saleLines. The second item's id is not in that list.
    const QJsonObject stored{{"sk", "ORDER#1"},
                             {"date", "2026-03-05T12:05:00.000+13:00"},
                             {"total", QJsonObject{{"sale", 12.5}}},
                             {"items", QJsonArray{QJsonObject{{"name", "Flat white"}, {"catId", "c1"}, {"prdId", "p1"},
                                                              {"base", 5}, {"price", 5.5}, {"qty", 1},
                                                              {"options", QJsonArray{QJsonObject{{"name", "Oat"}}}}},
                                                  QJsonObject{{"name", "Scone"}, {"catId", "gone"}, {"price", 7}}}}};
    const QList<QJsonObject> lines = DayReportsController::saleLines({stored, order("ORDER#2", "", 0)}, {coffee});
    ASSERT_EQ(lines.size(), 2);   // the order without lines adds none
    EXPECT_EQ(lines[0].value("cat").toString(), "Coffee");
    EXPECT_EQ(lines[0].value("catClr").toString(), "FFAA5500");
    EXPECT_EQ(lines[0].value("orderTotal").toDouble(), 12.5);
    // The options are flattened to a list of their names.
    EXPECT_EQ(lines[0].value("opts").toArray(), QJsonArray{"Oat"});
    // An id that is not in the list keeps its line, with the category written as null. The key
    // must be there: isNull is false for a key that is missing.
    EXPECT_TRUE(lines[1].value("cat").isNull());
    EXPECT_TRUE(lines[1].value("catClr").isNull());
    // The missing quantity is not filled in here, so that the report can later count it as one
    // item.
    EXPECT_FALSE(lines[1].contains("qty"));
    EXPECT_EQ(lines[1].value("opts").toArray(), QJsonArray{});
}

TEST(DayReportLines, HoldTheirOrdersKeysAndOnlyTheFieldsTheirItemHas)
{
    Category coffee;
    coffee.id = "c1";
    coffee.name = "Coffee";
    // The null qty and the unread "note" test which fields pass through, and the second item has
    // nothing but a price.
    const QJsonObject stored{{"sk", "ORDER#1"},
                             {"date", "2026-03-05T12:05:00.000+13:00"},
                             {"total", QJsonObject{{"sale", 12.5}}},
                             {"items", QJsonArray{QJsonObject{{"name", "Flat white"},
                                                              {"catId", "c1"},
                                                              {"prdId", "p1"},
                                                              {"base", 5},
                                                              {"price", 5.5},
                                                              {"qty", QJsonValue()},
                                                              {"note", "hot"}},
                                                  QJsonObject{{"price", 7}}}}};
    // The second order has items but no sk, date or total, so its lines must lack those keys
    // rather than hold empty values.
    const QList<QJsonObject> lines =
        DayReportsController::saleLines({stored, QJsonObject{{"items", stored["items"]}}}, {coffee});
    // The null qty is carried over as null and "note" is dropped. The category has no colour set,
    // so catClr is null.
    const QJsonObject first{{"sk", "ORDER#1"},
                            {"date", "2026-03-05T12:05:00.000+13:00"},
                            {"orderTotal", 12.5},
                            {"name", "Flat white"},
                            {"cat", "Coffee"},
                            {"catId", "c1"},
                            {"catClr", QJsonValue()},
                            {"prdId", "p1"},
                            {"base", 5},
                            {"price", 5.5},
                            {"opts", QJsonArray{}},
                            {"qty", QJsonValue()}};
    // The category, its colour and the options are written for every line, as null or an empty
    // list. Name, catId, prdId, base and qty appear only when the item has them.
    const QJsonObject bare{{"sk", "ORDER#1"},        {"date", "2026-03-05T12:05:00.000+13:00"},
                           {"orderTotal", 12.5},     {"cat", QJsonValue()},
                           {"catClr", QJsonValue()}, {"price", 7},
                           {"opts", QJsonArray{}}};
    QJsonObject keyless = first;
    for (const char* key : {"sk", "date", "orderTotal"})
        keyless.remove(key);
    QJsonObject keylessBare = bare;
    for (const char* key : {"sk", "date", "orderTotal"})
        keylessBare.remove(key);
    // Whole objects are compared, so a key too many fails as surely as one missing.
    EXPECT_EQ(lines, (QList<QJsonObject>{first, bare, keyless, keylessBare}));
}

// The hours of many stamps are the hours of each read alone: the stamps tills write, other
// forms, stamps around both clock changes and texts that are no time.
TEST(DayReportLook, TheHourOfEveryStampIsTheOneTheWholeParseReads)
{
    // The offset written as +1300 lacks its colon, so the stamp is read in UTC: 07:15 less 13
    // hours is 18:15 the day before, hence 18. The stamp in the skipped hour, 02:30 at +12:00, is
    // 14:30 UTC, which Auckland's clocks, by then at +13:00, show as 03:30. A date or time out of
    // range, such as 30 February, 24:00 or minute 60, gives no hour at all instead of rolling
    // over.
    const QList<std::pair<QJsonValue, std::optional<int>>> stamps{
        {"2026-03-05T07:15:00.000+13:00", 7},
        {"2026-03-05T23:59:59.999+13:00", 23},
        {"2026-03-05T00:00:00+13:00", 0},
        {"2026-03-05T07:15:00.5+13:00", 7},
        {"2026-07-05T07:15:00.123456+12:00", 7},
        {" 2026-03-05T07:15:00.000+13:00 ", 7},
        {"2026-03-05 07:15:00.000+13:00", 7},
        {"2026-03-05T07:15:00.000Z", 7},  // without "±HH:MM" read as UTC
        {"2026-03-05T07:15:00.000+1300", 18},
        {"2026-03-05T07:15:00.000", 7},
        {"2026-09-27T02:30:00.000+12:00", 3},  // in the hour the clocks skip
        {"2026-09-27T10:00:00.000+13:00", 10},
        {"2026-09-26T23:30:00.000+12:00", 23},
        {"2026-04-05T02:30:00.000+12:00", 2},  // the hour that comes twice
        {"2026-04-05T02:30:00.000+13:00", 2},
        {"2026-02-30T10:00:00.000+13:00", std::nullopt},
        {"2026-03-05T24:00:00.000+13:00", std::nullopt},
        {"2026-03-05T07:60:00.000+13:00", std::nullopt},
        {"2026-03-05T07:15:00.+13:00", std::nullopt},
        {"2026-03-05T07:15:00.000+13:0x", std::nullopt},
        {"not a time", std::nullopt},
        {5, std::nullopt},
        {QJsonValue(), std::nullopt},
    };
    // One object reads all the stamps in turn, while dayReportHour takes each alone. Whatever it
    // keeps from one stamp, even one that is no time, must not change the answer for the next.
    DayReportHours hours(kAuckland);
    for (const auto& [stamp, expected] : stamps) {
        EXPECT_EQ(dayReportHour(stamp, kAuckland), expected) << stamp.toString().toStdString();
        EXPECT_EQ(hours.of(stamp), expected) << stamp.toString().toStdString();
    }
}

TEST(DayReportLines, TheHourSeriesRoundsToTheCentAfterEveryAddition)
{
    // The hours come in the order they first appear, 12 before 9, and the order whose date is no
    // time is left out. The two sales at 12 are 0.105 each: rounded only at the end they would
    // make 0.21, not 0.20.
    const QList<QPair<int, double>> series = DayReportsController::orderChartSeries(
        {order("1", "2026-03-05T12:05:00+13:00", 0.105), order("2", "2026-03-05T12:30:00+13:00", 0.105),
         order("3", "2026-03-05T09:00:00", 1), order("4", "not a time", 5)},
        kAuckland);
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[0].first, 12);
    EXPECT_DOUBLE_EQ(series[0].second, 0.2);   // 0.10, then 0.10 + 0.105 = 0.205 down to 0.20
    EXPECT_EQ(series[1], qMakePair(9, 1.0));
}

// ---- against DynamoDB Local ----

class DayReportReads : public ::testing::TestWithParam<const char*> {};

TEST_P(DayReportReads, TheDayRunsFromLocalMidnightToTheLastMinuteOfTheDay)
{
    test::DayReportCloud cloud(GetParam());
    cloud.open();
    // Local midnight of this day is 11:00 UTC on 4 March in Auckland and 13:30 UTC in Adelaide, so
    // a range built on the UTC date, or on whole hours only, would take the wrong orders.
    const QDate day(2026, 3, 5);
    // The neighbours just outside the day sell 1 and 100, amounts that show at once which end of
    // the range is off.
    cloud.putOrder(cloud.at(day.addDays(-1), 23, 59), 1);
    cloud.putOrder(cloud.at(day, 0, 0), 10);
    cloud.putOrder(cloud.at(day, 12, 0), 20);
    cloud.putOrder(cloud.at(day, 23, 59), 30);
    cloud.putOrder(cloud.at(day.addDays(1), 0, 0), 100);
    const DayReportData data = test::runTask(cloud.container->read(dayReportsControllerProvider).fetchData(day));
    QList<double> sales;
    for (const QJsonObject& read : data.orders)
        sales << read.value("total").toObject().value("sale").toDouble();
    EXPECT_EQ(sales, (QList<double>{10, 20, 30}));
    EXPECT_FALSE(data.orders.first().contains("status"));   // only the fields the report reads
}
INSTANTIATE_TEST_SUITE_P(Zones, DayReportReads, ::testing::Values("Pacific/Auckland", "Australia/Adelaide"));

TEST(DayReportCloudReads, FollowsEveryResultPageAndReadsOnlyThisRegistersPayments)
{
    test::DayReportCloud cloud;
    cloud.open();
    const QDate day(2026, 3, 5);
    const QString padding(300 * 1024, QLatin1Char('x'));   // five orders are more than one 1 MB page
    for (int i = 0; i < 5; ++i)
        cloud.putOrder(cloud.at(day, 9 + i, 0), 10 + i, QJsonArray{test::dayReportLine("Pie", "c2", 10 + i)}, padding);
    // Only the first two payments belong in the figures. The other register's cash would raise
    // 35.5 to 135.5, and the next day's would make it 42.5.
    cloud.putPayment("R1", cloud.at(day, 9, 5), "CASH", 35.5);
    cloud.putPayment("R1", cloud.at(day, 10, 5), "CARD", 20, 0.3);
    cloud.putPayment("R2", cloud.at(day, 10, 6), "CASH", 100);
    cloud.putPayment("R1", cloud.at(day.addDays(1), 9, 0), "CASH", 7);

    const DayReportData data = test::runTask(cloud.container->read(dayReportsControllerProvider).fetchData(day));
    EXPECT_EQ(data.orders.size(), 5);
    EXPECT_EQ(data.items.size(), 5);
    EXPECT_EQ(data.items.first().value("cat").toString(), "Food");
    EXPECT_GE(cloud.queries(), 3);   // two pages of orders at least, and the payments
    const DayReport report = dayReportOf(data, cloud.clock.timeZone());
    EXPECT_DOUBLE_EQ(report.ordersValue, 10 + 11 + 12 + 13 + 14);
    EXPECT_DOUBLE_EQ(report.cash, 35.5);
    EXPECT_DOUBLE_EQ(report.card, 20.3);
}

// Orders as the till uploads them: a 30.00 pie paid by a 50.00 card with 20.00 cash-out, and a
// cancelled order. Revenue is what was sold; the cancelled order is no sale.
TEST(DayReportCloudReads, RevenueIsWhatWasSoldAndACancelledOrderIsNoSale)
{
    test::DayReportCloud cloud;
    cloud.open();
    const QString name = cloud.table.name();
    // The till's own repository writes to the table that the report reads, under the same clock,
    // so the test covers the stored form of an order and not one made up by hand.
    CartsRemoteRepository till(
        DynamoService(
            test::localDynamoClient(cloud.table.endpoint()), [name] { return name; }, cloud.clock),
        [] {
            return OrderWriter{QStringLiteral("u1"), QStringLiteral("Ana")};
        },
        cloud.clock, [] { return std::optional<QString>(QStringLiteral("s1")); });
    // Uploads one order with a single pie. Without a card amount the cart gets no payment.
    const auto upload = [&](double price, OrderStatus status, std::optional<double> card,
                            std::optional<double> cashout) {
        Cart cart = Cart::make(cloud.clock);
        CartItem pie;
        pie.id = QStringLiteral("l1");
        pie.productId = QStringLiteral("p-Pie");
        pie.categoryId = QStringLiteral("c2");
        pie.name = QStringLiteral("Pie");
        pie.price = price;
        pie.quantity = 1;
        cart.items.append(pie);
        cart.cashout = cashout;
        cart.status = status;
        if (card) {
            // The payment is worked out from the cart's own totals, so the pie and the cash-out
            // have to be in the cart before this.
            PaymentInfo info = PaymentInfo::fromPos(PaymentType::card, *card, cart.totalBalance(), 0, cart.cashout,
                                                    cart.totalBalance(), cart.cashoutHanded(), cloud.clock);
            // The report counts the payments of R1 alone, so without this id the card figure would
            // miss the payment.
            info.payment.registerId = QStringLiteral("R1");
            info.payment.orderId = cart.id;
            cart.addPayment(info.payment);
        }
        test::runTask(till.upsertCart(cart, OrderEdit{}, QStringLiteral("s1")));
        // Sets the next order apart in time from this one.
        cloud.clock.advance(std::chrono::minutes(5));
    };
    upload(30, OrderStatus::completed, 50, 20);
    upload(12, OrderStatus::cancelled, std::nullopt, std::nullopt);

    const DayReportData data =
        test::runTask(cloud.container->read(dayReportsControllerProvider).fetchData(QDate(2026, 3, 5)));
    const DayReport report = dayReportOf(data, cloud.clock.timeZone());
    // The card was charged 50, of which 20 went back as cash, leaving the 30 of the pie. Were the
    // cancelled order counted, the orders value would be 42 and the count 2.
    EXPECT_DOUBLE_EQ(report.card, 30);
    EXPECT_DOUBLE_EQ(report.totalRevenue(), 30);
    EXPECT_DOUBLE_EQ(report.ordersValue, 30);
    EXPECT_EQ(report.orderCount, 1);
}

TEST(DayReportCloudReads, AFailedReadFailsTheFetch)
{
    test::DayReportCloud cloud;
    cloud.open();
    // Only the requests that name payments are refused; an empty answer leaves the others to
    // DynamoDB Local, so the orders can still be read.
    cloud.relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.body.contains("PAYMENT#"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            .status = 400,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"refused"})",
            .forwardFirst = false};
    });
    // The fetch has to fail as a whole. A day returned with its orders but no payments would show
    // a revenue of zero, which looks like a real figure.
    EXPECT_THROW(test::runTask(cloud.container->read(dayReportsControllerProvider).fetchData(QDate(2026, 3, 5))),
                 std::exception);
}

}  // namespace day_report_test_cases
