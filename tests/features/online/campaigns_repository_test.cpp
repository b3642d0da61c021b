/*
 * Runs the campaigns repository, and the provider that lists the current site's campaigns, against
 * a table on DynamoDB Local. Tests write through the repository and then read the raw item back,
 * or write an item directly when they need something the repository would not store. Between them
 * they pin down that a create never replaces an existing tag, that an update needs an existing
 * item and leaves the use counter alone, and that the list follows the current site.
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
#include "features/online/data/campaign_providers.h"
#include "features/online/data/campaigns_repository.h"
#include "utils/dynamo_attributes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Site A's campaigns in a table of their own on DynamoDB Local; now is 16 December 2026, noon in
// Auckland.
class CampaignsRepositoryTest : public testing::Test {
protected:
    // The container is built from the table and the clock, so it is declared after them: members
    // are destroyed in reverse order, and it goes first.
    test::TestTable table;
    test::FakeClock clock;
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override { container = test::onlineTableContainer(clock, table, table.endpoint()); }

    CampaignsRepository& campaigns() { return container->read(campaignsRepositoryProvider); }
    // Reads past the repository, so the attribute names themselves are checked. An absent item
    // gives an empty object, which lets isEmpty() stand for "not stored".
    QJsonObject stored(const QString& tag)
    {
        const std::optional<QJsonObject> item = table.item("SITE#A", "CAMPAIGN#" + tag);
        return item ? ddbToJson(*item) : QJsonObject();
    }
};

// Equal arguments give equal campaigns, so a read can be compared with a fresh one. The cost and
// offer are there for the update test to remove.
Campaign flyer(const QString& tag, QDate start = QDate(2026, 12, 1))
{
    return Campaign{.tag = tag,
                    .name = "Flyer " + tag,
                    .channel = CampaignChannel::flyer,
                    .start = start,
                    .cost = 40,
                    .offer = CampaignOffer{.value = 10, .maxUses = 50}};
}

TEST_F(CampaignsRepositoryTest, ATagIsCreatedOnceAndReadBackByTag)
{
    test::runTask(campaigns().create("A", flyer("summer")));
    // Same tag but another name, so the stored name later tells whether the refused create
    // overwrote anything.
    Campaign other = flyer("summer");
    other.name = "Someone else's";
    try {
        test::runTask(campaigns().create("A", other));
        ADD_FAILURE() << "created a second campaign on one tag";
    } catch (const CampaignTagTakenException& taken) {
        EXPECT_EQ(taken.userMessage(), "Another campaign already uses that tag.");
    }
    EXPECT_EQ(stored("summer").value("name").toString(), "Flyer summer");
    // Noon on 16 December in Auckland is 13 hours ahead of UTC, hence 23:00 on the 15th.
    EXPECT_EQ(stored("summer").value("crAt").toString(), "2026-12-15T23:00:00.000Z");
    // A new campaign has no counter attribute, even though its offer allows 50 uses.
    EXPECT_FALSE(stored("summer").contains("offerUses"));

    test::runTask(campaigns().create("A", flyer("autumn")));
    // This key stops right after the prefix that campaign keys share, so it sits among them.
    test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb({{"pk", "SITE#A"}, {"sk", "CAMPAIGN#"}})}});
    const QList<Campaign> all = test::runTask(campaigns().fetchAll("A"));
    ASSERT_EQ(all.size(), 2);   // the item without a tag is skipped
    EXPECT_EQ(all[0].tag, "autumn");
    EXPECT_EQ(all[1], flyer("summer"));
}

TEST_F(CampaignsRepositoryTest, AnUpdateRewritesTheShopsAttributesAndLeavesTheCounter)
{
    test::runTask(campaigns().create("A", flyer("summer")));
    // Sets the counter directly to 12, a value the repository's update must not reset or drop.
    test::dynamoCall("UpdateItem", {{"TableName", table.name()},
                                    {"Key", jsonToDdb({{"pk", "SITE#A"}, {"sk", "CAMPAIGN#summer"}})},
                                    {"UpdateExpression", "SET offerUses = :u"},
                                    {"ExpressionAttributeValues", jsonToDdb({{":u", 12}})}});
    // Passing an empty optional clears cost and offer, while fields left out, such as channel,
    // keep their value. Cleared fields must leave the item altogether.
    Campaign changed = flyer("summer").copyWith({.name = "Summer", .cost = std::optional<double>(), .archived = true,
                                                 .offer = std::optional<CampaignOffer>()});
    test::runTask(campaigns().update("A", flyer("summer"), changed));
    const QJsonObject item = stored("summer");
    EXPECT_EQ(item.value("name").toString(), "Summer");
    EXPECT_TRUE(item.value("arch").toBool());
    EXPECT_FALSE(item.contains("cost"));
    EXPECT_FALSE(item.contains("offer"));
    EXPECT_EQ(item.value("offerUses").toInt(), 12);
    EXPECT_EQ(item.value("updAt").toString(), "2026-12-15T23:00:00.000Z");
    EXPECT_TRUE(item.contains("crAt"));

    // A campaign deleted elsewhere is not made again by an update.
    try {
        test::runTask(campaigns().update("A", flyer("gone"), flyer("gone").copyWith({.name = "Gone"})));
        ADD_FAILURE() << "updated a campaign that does not exist";
    } catch (const DynamoException& refused) {
        EXPECT_TRUE(refused.isConditionalCheckFailed());
    }
    EXPECT_TRUE(stored("gone").isEmpty());
}

TEST_F(CampaignsRepositoryTest, TheSitesListIsLatestFirstAndEmptyWithoutASite)
{
    // The subscription is held until the value has been read, so the provider keeps a listener
    // throughout the wait.
    const auto list = [this] {
        ProviderSubscription watching = container->listen(campaignsProvider, [](const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(campaignsProvider).isLoading(); }));
        return container->read(campaignsProvider).value();
    };
    test::runTask(campaigns().create("A", flyer("older", QDate(2026, 10, 1))));
    test::runTask(campaigns().create("A", flyer("newer", QDate(2026, 12, 1))));
    // Both campaigns are already stored here; the list is empty because no site is chosen yet.
    EXPECT_TRUE(list().isEmpty());

    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
    const QList<Campaign> campaigns = list();
    ASSERT_EQ(campaigns.size(), 2);
    EXPECT_EQ(campaigns[0].tag, "newer");
    EXPECT_EQ(campaigns[1].tag, "older");
}

}  // namespace
}  // namespace brelvo
