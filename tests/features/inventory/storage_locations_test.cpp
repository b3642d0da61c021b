/*
 * Checks how named storage places are listed, renamed, removed and adopted for one site. The
 * listing rules run on items in memory, while the other tests drive the service through a till
 * whose item changes wait in a queue until they are sent to a DynamoDB Local table. The saved list
 * of places lives in the site record and changes there at once, so only checks on items need a
 * send first.
 */
#include "features/settings/site_cloud.h"
#include "inventory_till.h"

#include "features/inventory/services/stock/stock_locations_service.h"
#include "features/settings/services/site_service.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Settings are filed under s1 alone, and the name repeats the id, since only the place and the two
// flags matter here.
StockItem kept(QString id, std::optional<QString> location, bool track = true, bool archived = false)
{
    StockItem item;
    item.id = id;
    item.name = id;
    item.siteSettings.insert("s1", StockSiteSettings{.track = track, .location = location, .archived = archived});
    return item;
}

TEST(StorageLocationsMerge, SavedAndInUseNamesWithTheirCounts)
{
    // Saved names are trimmed and blank ones dropped; an unused saved place is still listed, with
    // a count of 0.
    EXPECT_EQ(StockLocationsService::merge({}, {" Dry store ", ""}, "s1"),
              (QList<StockLocation>{{"Dry store", 0, true}}));
    const QList<StockItem> items{kept("a", "cool room"), kept("b", " Bar fridge "), kept("c", "Bar fridge"),
                                 kept("d", "Bar fridge", false), kept("e", "Bar fridge", true, true), kept("f", "  ")};
    // Only tracked, unarchived items count, so Bar fridge has 2 (b and c) and not 4, and the blank
    // place of f is ignored. Names are compared with their letter case here, so the saved "Cool
    // Room" and the used "cool room" stay two entries.
    EXPECT_EQ(StockLocationsService::merge(items, {"Cool Room"}, "s1"),
              (QList<StockLocation>{{"Bar fridge", 2, false}, {"Cool Room", 0, true}, {"cool room", 1, false}}));
    EXPECT_EQ(StockLocationsService::options(items, {"Cool Room"}, "s1"),
              (QStringList{"Bar fridge", "Cool Room", "cool room"}));
    // Without a site there are no choices, not even the saved names.
    EXPECT_TRUE(StockLocationsService::options(items, {"Cool Room"}, std::nullopt).isEmpty());
}

// Shop s1 of account "acc": its record in one table of DynamoDB Local, its stock items sent to
// another through the till's queue.
class StorageLocationsInTheCloud : public testing::Test {
protected:
    test::SiteCloud cloud;
    test::TestTable table;
    // Declared after the cloud and the table because its initializer reads the table and its
    // overrides use the cloud; members are built in this order and destroyed in reverse.
    test::InventoryTill till{table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"),
                             [this](DocumentDatabase&, const Clock&, std::vector<Override>& bindings) {
                                 bindings.push_back(siteRemoteRepositoryProvider.overrideWithValue(cloud.sites));
                                 bindings.push_back(currentSiteProvider.overrideWith(
                                     [this](Ref&) -> QCoro::Task<std::optional<Site>> {
                                         // The current site comes from the same stored record that
                                         // the tests inspect.
                                         co_return cloud.stored("acc", "s1");
                                     }));
                             }};
    ProviderSubscription siteKept;

    void SetUp() override
    {
        QJsonObject site = test::siteAttributes("acc", "s1", "Harbour Cafe", "2026-01-01T00:00:00.000Z", 1);
        // Goes through the site type and back so that the places are stored in the form the
        // repository writes.
        Site stored = SiteRemoteRepository::fromDdb(site);
        stored.settings.stockLocations = {"cool room", "Dry store"};
        cloud.seed(SiteRemoteRepository::toDdb(stored));
        siteKept = till.container->listen(currentSiteProvider, [](const auto&) {});
        // The site loads asynchronously, so setup waits for its value before any test uses the
        // service.
        ASSERT_TRUE(test::waitUntil([&] { return till.container->read(currentSiteProvider).hasValue(); }));
        StockItem other = kept("other-site", "cool room");
        // Replaces the whole map, leaving this item in s2 only. It shares the place name, so a
        // change that ignored the site would show.
        other.siteSettings = {{"s2", StockSiteSettings{.track = true, .location = "cool room"}}};
        for (const StockItem& item : {kept("milk", "cool room"), kept("cream", "COOL ROOM ", false),
                                      kept("butter", "Cool room", true, true), kept("flour", "Dry store"), other})
            test::runTask(till.items().save(item));
        // A fatal failure inside a helper only leaves that helper; this wrapper stops setup as
        // well. Sending now means each test starts with its items already in the table.
        ASSERT_NO_FATAL_FAILURE(till.sendAll());
    }
    // Drops the subscription while the till's container still exists.
    void TearDown() override { siteKept = {}; }
    StockLocationsService& locations() { return till.container->read(stockLocationsServiceProvider); }
    // Reads the table itself and not the till's local data, so it shows only what has been sent.
    // Keys look like "milk@s1", and "-" marks an item without a place, which differs from the
    // empty string returned for an absent key.
    QMap<QString, QString> cloudLocations()
    {
        QMap<QString, QString> at;
        const QJsonObject answer = test::dynamoCall("Scan", {{"TableName", table.name()}});
        for (const QJsonValue& row : answer.value("Items").toArray()) {
            if (!row["sk"]["S"].toString().startsWith("STOCKITEM#"))
                continue;
            const StockItem item = StockItemsRemoteRepository::fromDdb(row.toObject());
            for (auto site = item.siteSettings.begin(); site != item.siteSettings.end(); ++site)
                at.insert(item.id + "@" + site.key(), site->location.value_or("-"));
        }
        return at;
    }
};

TEST_F(StorageLocationsInTheCloud, RenamingToOtherCaseRewritesEveryItemThereAndTheSavedEntry)
{
    // The old name is matched trimmed and without regard to case, so "cool room", "COOL ROOM " and
    // "Cool room" all match, giving 3.
    EXPECT_EQ(test::runTask(locations().rename(" cool room ", "Cool Room")), 3);
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const QMap<QString, QString> at = cloudLocations();
    EXPECT_EQ(at.value("milk@s1"), "Cool Room");
    EXPECT_EQ(at.value("cream@s1"), "Cool Room");    // untracked, moved all the same
    EXPECT_EQ(at.value("butter@s1"), "Cool Room");   // archived too
    EXPECT_EQ(at.value("flour@s1"), "Dry store");
    EXPECT_EQ(at.value("other-site@s2"), "cool room");
    // The saved entry takes the new spelling in its old position.
    EXPECT_EQ(cloud.stored("acc", "s1")->settings.stockLocations, (QStringList{"Cool Room", "Dry store"}));
}

TEST_F(StorageLocationsInTheCloud, AddRemoveAndAdopt)
{
    // Matches the saved "Dry store" once trimmed and compared without case, so nothing is added
    // and the old spelling stays.
    test::runTask(locations().add(" DRY STORE "));
    EXPECT_EQ(cloud.stored("acc", "s1")->settings.stockLocations, (QStringList{"cool room", "Dry store"}));

    // The items leave for a place that is not saved; without a place they have none.
    EXPECT_EQ(test::runTask(locations().remove("Dry store", QStringLiteral(" Back shelf "))), 1);
    // The target place is given to the items but not added to the saved list.
    EXPECT_EQ(cloud.stored("acc", "s1")->settings.stockLocations, QStringList{"cool room"});
    EXPECT_EQ(test::runTask(locations().remove("cool room")), 3);
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_EQ(cloudLocations().value("flour@s1"), "Back shelf");
    EXPECT_EQ(cloudLocations().value("milk@s1"), "-");
    EXPECT_TRUE(cloud.stored("acc", "s1")->settings.stockLocations.isEmpty());

    // After the removals only flour still has a place, "Back shelf", so one name is saved. The
    // result counts names newly saved, which is why a second run gives 0.
    EXPECT_EQ(test::runTask(locations().adoptInUse()), 1);
    EXPECT_EQ(cloud.stored("acc", "s1")->settings.stockLocations, QStringList{"Back shelf"});
    EXPECT_EQ(test::runTask(locations().adoptInUse()), 0);
}

}  // namespace
}  // namespace brelvo
