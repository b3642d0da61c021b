/*
 * Runs the activity providers against real table items and checks which visits and orders count,
 * on which Auckland day, and for which source. Each test writes raw items with visit() and
 * order(), then calls read(), which waits for a provider to finish and returns its summary. The
 * container, the table and the clock are shared by the helpers of one test, and the site id chosen
 * in SetUp has to match the partition key that put() writes.
 */
#include "online_table.h"
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "features/online/data/online_activity_repository.h"
#include "utils/dynamo_attributes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QTimeZone kAuckland("Pacific/Auckland");

QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), kAuckland);
}

// Site A's visits and orders on DynamoDB Local; now is Wednesday 16 December 2026, 12:00 in
// Auckland (23:00 UTC the day before).
class OnlineActivityTest : public testing::Test {
protected:
    test::TestTable table;
    test::FakeClock clock;
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override
    {
        container = test::onlineTableContainer(clock, table, table.endpoint());
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
    }

    void put(QJsonObject item)
    {
        item.insert("pk", "SITE#A");
        // PutItem replaces an item that has the same key, so every item of a test needs its own
        // sort key.
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }
    // An absent stage or reference leaves the attribute out of the item instead of storing a null.
    // Two visits in the same millisecond need different tails.
    void visit(const QDateTime& when, std::optional<int> stage, std::optional<QString> ref, const QString& tail = "x1")
    {
        QJsonObject item{{"sk", "VISIT#" + QString::number(when.toMSecsSinceEpoch()) + "#" + tail}};
        if (stage)
            item.insert("stg", *stage);
        if (ref)
            item.insert("ref", *ref);
        put(item);
    }
    void order(const QDateTime& when, const QString& src, std::optional<QString> ref, QJsonObject total,
               std::optional<QString> status = std::nullopt)
    {
        // The running number keeps the keys of two orders apart even when their times are equal.
        const QString id = DynamoService::getDateAsIdString(when) + "#" + QString::number(++orders);
        QJsonObject item{{"sk", "ORDER#" + id}, {"src", src}, {"total", total},
                         {"date", when.toString(Qt::ISODateWithMs)}};
        if (ref)
            item.insert("ref", *ref);
        if (status)
            item.insert("stat", *status);
        put(item);
    }
    template <typename P>
    OnlineActivity read(const P& provider)
    {
        // Named so that the subscription lasts until the value has been returned, keeping the
        // provider listened to during the wait.
        ProviderSubscription watching = container->listen(provider, [](const auto&) {});
        // An ASSERT macro returns without a value, so it cannot be used in a function that returns
        // one.
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(provider).isLoading(); }));
        return container->read(provider).value();
    }
    int orders = 0;
};

TEST_F(OnlineActivityTest, SevenDaysHoldEveryDayAndCountOnlyWhatCounts)
{
    visit(at(12, 16, 9), 3, "flyer");
    visit(at(12, 16, 9, 5), std::nullopt, std::nullopt, "x2");
    visit(at(12, 10, 9), 2, "flyer");   // the day before the period
    order(at(12, 16, 10), "online", "flyer", {{"due", 30.0}, {"disc", 3.0}});
    order(at(12, 15, 18), "online", "flyer", {{"due", 20.0}, {"disc", 2.0}}, "cancelled");
    order(at(12, 14, 8), "online", std::nullopt, {{"due", 12.5}});
    order(at(12, 14, 9), "till", "flyer", {{"due", 15.0}, {"disc", 1.5}, {"bal", 0.0}});
    order(at(12, 14, 9, 30), "till", "flyer", {{"due", 15.0}, {"bal", 5.0}});   // still owing
    order(at(12, 14, 10), "till", std::nullopt, {{"due", 9.0}, {"bal", 0.0}});  // no campaign
    // In the first UTC hour the range reads, but the evening before the period in Auckland.
    order(at(12, 9, 23, 30), "online", "flyer", {{"due", 99.0}});

    const OnlineActivity week = read(onlineActivityProvider(7));
    ASSERT_EQ(week.days.size(), 7);
    EXPECT_EQ(week.days.first().day, QDate(2026, 12, 16));
    EXPECT_EQ(week.days.last().day, QDate(2026, 12, 10));
    // The fields are the day, its visits, its online orders and their money. The visit with no
    // stage and no reference still counts as a visit.
    EXPECT_EQ(week.days[0], (DaySummary{QDate(2026, 12, 16), 2, 1, 30}));
    EXPECT_EQ(week.days[1], (DaySummary{QDate(2026, 12, 15), 0, 0, 0}));   // the cancelled order adds nothing
    // Three till orders fall on this day too, yet only the online order of 12.5 shows in the day's
    // figures.
    EXPECT_EQ(week.days[2], (DaySummary{QDate(2026, 12, 14), 0, 1, 12.5}));
    EXPECT_EQ(week.days[6].visits, 1);

    // Online money is 30 + 12.5 = 42.5. Of the till orders only the fully paid one with a
    // reference counts, giving 1 order and 15. The discount of 4.5 is 3.0 online plus 1.5 at the
    // till. The order from the evening of the 9th would have added 99.
    EXPECT_EQ(week.total, (SourceSummary{std::nullopt, 3, 2, 1, 2, 42.5, 1, 15, 4.5}));
    ASSERT_EQ(week.sources.size(), 2);
    EXPECT_EQ(week.sources[0], (SourceSummary{"flyer", 2, 2, 1, 1, 30, 1, 15, 4.5}));
    EXPECT_EQ(week.sources[1], (SourceSummary{std::nullopt, 1, 0, 0, 1, 12.5, 0, 0, 0}));

    EXPECT_EQ(read(onlineActivityProvider(30)).days.size(), 30);
}

TEST_F(OnlineActivityTest, ACampaignIsReadFromItsStartButNoMoreThanAYearBack)
{
    visit(at(12, 16, 9), 1, "flyer");
    visit(at(12, 16, 9, 5), 1, "window", "x2");
    const OnlineActivity flyer = read(campaignActivityProvider({at(12, 12, 0), QStringLiteral("flyer")}));
    // The 12th to the 16th, with both ends counted.
    EXPECT_EQ(flyer.days.size(), 5);
    EXPECT_EQ(flyer.total.visits, 1);
    // Without a tag the same provider takes in every source, so the window visit is counted as
    // well.
    const OnlineActivity everything = read(campaignActivityProvider({at(12, 12, 0), std::nullopt}));
    EXPECT_EQ(everything.total.visits, 2);

    // The start asked for is 1 June 2025, but the oldest day is held to one year before the
    // clock's date.
    const OnlineActivity old = read(campaignActivityProvider({at(6, 1, 0).addYears(-1), QStringLiteral("flyer")}));
    EXPECT_EQ(old.days.last().day, QDate(2025, 12, 16));

    // With no site the result keeps its seven days, all empty, although the table holds visits
    // inside the period.
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    const OnlineActivity none = read(onlineActivityProvider(7));
    EXPECT_EQ(none.days.size(), 7);
    EXPECT_TRUE(none.sources.isEmpty());
    EXPECT_EQ(none.total.visits, 0);
}

TEST(OnlineActivityRules, PaidInFullNeedsSomethingDueAndNothingOwing)
{
    EXPECT_TRUE(OnlineActivityRepository::paidInFull({{"due", 10}, {"bal", 0}}));
    // A balance below zero also counts as nothing owing.
    EXPECT_TRUE(OnlineActivityRepository::paidInFull({{"due", 10}, {"bal", -1}}));
    EXPECT_FALSE(OnlineActivityRepository::paidInFull({{"due", 10}}));   // no balance: all owed
    EXPECT_FALSE(OnlineActivityRepository::paidInFull({{"due", 0}, {"bal", 0}}));
    EXPECT_FALSE(OnlineActivityRepository::paidInFull({}));
}

}  // namespace
}  // namespace brelvo
