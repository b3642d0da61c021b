/*
 * Follows stock items between a till's local store, its queue of unsent changes and a DynamoDB
 * table. A save writes the local copy and queues a change, sendAll empties the queue into the
 * table, and refresh brings the table's items back into the local store. The first fixture stays
 * offline and looks at local results and the queue length; the second has a table to read and
 * often runs two tills against it. Tests that need edits to overlap go offline before saving,
 * because a till that is online may send a change at once.
 */
#include "dynamo_table.h"
#include "inventory_till.h"

#include "features/inventory/data/inventory_keys.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Tracked at s1 alone, with a reorder point of 4000 ml. Tests that need another site insert it or
// replace the settings map.
StockItem milk(const QString& id = QStringLiteral("milk"))
{
    StockItem item;
    item.id = id;
    item.name = QStringLiteral("Milk");
    item.baseUnit = BaseUnit::ml;
    item.displayUnit = DisplayUnit::l;
    item.siteSettings.insert("s1", StockSiteSettings{.track = true, .reorderPoint = 4000});
    return item;
}

// The same arguments give an equal batch, so tests can rebuild the batches they expect. The lot
// code comes from the id: "a1" gets the lot "L-a1".
StockBatch batch(const QString& id, double qty)
{
    return StockBatch{.id = id,
                      .lot = StockLot{QStringLiteral("L-") + id, QStringLiteral("2026-03-20")},
                      .qtyBase = qty};
}

// The three sizes cover three cases: one with no cost of its own and spaces around its barcode,
// one with its own cost, and one no longer active.
Product coffee()
{
    Product product;
    product.id = QStringLiteral("p-cold-brew");
    product.name = QStringLiteral("Cold brew");
    product.costPrice = 1.2;
    product.barcode = QStringLiteral("9400000000123");
    product.variantDims = {VariantDim{"Size", {"Small", "Large"}}};
    product.variants = {ProductVariant{.id = "v-small", .values = {"Small"}, .barcode = " 9400000000130 "},
                        ProductVariant{.id = "v-large", .values = {"Large"}, .cost = 1.8},
                        ProductVariant{.id = "v-gone", .values = {"Huge"}, .active = false}};
    return product;
}

// Nothing but the device: the network is away, so every change waits in the queue.
class StockItemsOnTheDevice : public testing::Test {
protected:
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none")};

    void SetUp() override { till.goOffline(); }
    std::optional<StockItem> local(const QString& id) { return till.localItems().fetchOne("acc", id); }
    // Returns the message of a refused save, or an empty string when the save went through. A call
    // that is not refused therefore leaves the item stored, and later checks in the same test
    // build on that. Other exceptions are not caught and fail the test.
    QString refusal(const StockItem& item)
    {
        try {
            test::runTask(till.items().save(item));
        } catch (const DuplicateBarcode& clash) {
            return clash.userMessage();
        }
        return {};
    }
};

TEST_F(StockItemsOnTheDevice, BarcodesAreUniqueWithoutRegardToCaseButNotToSpaces)
{
    StockItem cheese = milk("cheese");
    cheese.name = QStringLiteral("Cheddar");
    cheese.barcodes = {QStringLiteral("AB-1")};
    cheese.packs = {StockPack{.name = "Case", .qtyBase = 12, .barcode = "CASE-9"}};
    // The stored item holds one code of its own and one on its pack, so both kinds can clash.
    test::runTask(till.items().save(cheese));

    StockItem other = milk("other");
    other.barcodes = {QStringLiteral("ab-1")};
    EXPECT_EQ(refusal(other), QStringLiteral("\"ab-1\" is already on Cheddar."));
    // The clash is found before anything is written, so the refused item is not in the local
    // store.
    EXPECT_FALSE(local("other"));
    // Blank codes are ignored, however often they occur. " ab-1" is accepted because its leading
    // space makes it a different code.
    other.barcodes = {QStringLiteral(""), QStringLiteral("  "), QStringLiteral(" ab-1")};
    EXPECT_EQ(refusal(other), QString());
    // A code on a pack is checked against item codes too, again without regard to case.
    other.packs = {StockPack{.name = "Tray", .barcode = "AB-1"}};
    EXPECT_EQ(refusal(other), QStringLiteral("\"AB-1\" is already on Cheddar."));
    // Its own codes, already on its stored copy, are free; a pack's code finds the pack.
    cheese.name = QStringLiteral("Aged cheddar");
    EXPECT_EQ(refusal(cheese), QString());
    const std::optional<StockBarcodeMatch> found = test::runTask(till.items().fetchByBarcode("case-9"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->item.name, QStringLiteral("Aged cheddar"));
    EXPECT_EQ(found->pack->name, QStringLiteral("Case"));
    // The lookup ignores case, as the uniqueness check does, but a trailing space makes it another
    // code and finds nothing.
    EXPECT_FALSE(test::runTask(till.items().fetchByBarcode("case-9 ")));
}

TEST_F(StockItemsOnTheDevice, AProductGetsItsStockItemAndOneTrackedItemPerSizeOnSale)
{
    const StockItem made = test::runTask(till.items().ensureForProduct(coffee(), "s1"));
    // The stock item takes the product's id and each size's item takes the variant's id, which is
    // how they are found again on the next call.
    EXPECT_EQ(made.id, QStringLiteral("p-cold-brew"));
    EXPECT_EQ(made.barcodes, QStringList{"9400000000123"});
    EXPECT_EQ(made.typedCost, 1.2);
    EXPECT_TRUE(made.trackedAt("s1"));
    EXPECT_EQ(local("p-cold-brew"), made);
    const std::optional<StockItem> small = local("v-small");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->name, QStringLiteral("Cold brew \u00B7 Small"));
    // The spaces around the variant's code are removed here. Saving compares codes with their
    // spaces, so an untrimmed one would not match a scan.
    EXPECT_EQ(small->barcodes, QStringList{"9400000000130"});
    // The small size has no cost of its own and takes the product's 1.2; the large one keeps its
    // 1.8.
    EXPECT_EQ(small->typedCost, 1.2);
    EXPECT_EQ(local("v-large")->typedCost, 1.8);
    EXPECT_FALSE(local("v-gone"));
    // One change for the product and one for each of the two active sizes; the inactive size adds
    // none.
    EXPECT_EQ(till.pending(), 3);

    // Again: nothing differs, so nothing is saved; a size tracked elsewhere only is tracked here too.
    test::runTask(till.items().ensureForProduct(coffee(), "s1"));
    EXPECT_EQ(till.pending(), 3);
    StockItem large = *local("v-large");
    // Replaces the whole map, so the item is tracked at s2 and no longer at s1.
    large.siteSettings = {{"s2", StockSiteSettings{.track = true, .location = "Bar"}}};
    test::runTask(till.items().save(large));
    test::runTask(till.items().ensureForProduct(coffee(), "s1"));
    EXPECT_TRUE(local("v-large")->trackedAt("s1"));
    // Tracking at s1 is added beside the other site's settings, which keep their location.
    EXPECT_EQ(local("v-large")->settingsFor("s2")->location, QStringLiteral("Bar"));
    EXPECT_EQ(local("p-cold-brew"), made);

    // Sizes of a product its site does not track get no stock items.
    Product tea = coffee();
    tea.id = QStringLiteral("p-tea");
    // The copy would otherwise carry the barcode that is already on the coffee's stock item.
    tea.barcode.reset();
    tea.variants = {ProductVariant{.id = "v-tea", .values = {"Pot"}}};
    StockItem untracked = milk("p-tea");
    // With no settings for any site the item is not tracked at s1, which is what stops its sizes
    // from getting items.
    untracked.siteSettings.clear();
    test::runTask(till.items().save(untracked));
    test::runTask(till.items().ensureSizeItems(tea, "s1", std::nullopt));
    EXPECT_FALSE(local("v-tea"));
}

TEST_F(StockItemsOnTheDevice, AnUnreachableCloudGivesNothingAndInventoryKeysNeedASiteAndAnAccount)
{
    // A failed read comes back as an empty list or nullopt, not as an exception, so the caller can
    // go on with what the device has.
    EXPECT_TRUE(test::runTask(till.items().fetchAll()).isEmpty());
    EXPECT_EQ(test::runTask(till.items().fetchOne("nothing")), std::nullopt);

    // A container with no site and, until the notifier is set below, no account either.
    ProviderContainer bare({currentSiteProvider.overrideWithValue(std::optional<Site>())});
    // Generic, so the same helper can call both key functions; an empty string means nothing was
    // refused.
    const auto refusalOf = [&bare](auto read) {
        try {
            read(bare);
        } catch (const AppException& refused) {
            return refused.userMessage();
        }
        return QString();
    };
    EXPECT_EQ(refusalOf(&requireAccountId), QStringLiteral("No active account"));
    EXPECT_EQ(refusalOf(&requireSiteId), QStringLiteral("No active site"));
    bare.read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
    EXPECT_EQ(requireAccountId(bare), QStringLiteral("acc"));
    EXPECT_EQ(accountPk("acc"), QStringLiteral("ACCOUNT#acc"));
}

// Against DynamoDB Local, behind a relay each till cuts to go offline.
class StockItemsInTheCloud : public testing::Test {
protected:
    test::TestTable table;

    // Reads the table directly and not through a till, so it shows what was really sent. An absent
    // key gives nullopt.
    std::optional<StockItem> cloud(const QString& id)
    {
        const std::optional<QJsonObject> item = table.item("ACCOUNT#acc", "STOCKITEM#" + id);
        return item ? std::optional<StockItem>(StockItemsRemoteRepository::fromDdb(*item)) : std::nullopt;
    }
};

TEST_F(StockItemsInTheCloud, AnItemSavedOfflineShowsAtOnceAndReachesTheCloudWhenOnline)
{
    test::InventoryTill till(table.endpoint(), table.name());
    till.goOffline();
    // Held until the end of the test so the provider keeps a listener while the item is saved.
    const auto shown = till.container->listen(stockItemFutureProvider("milk"), [](const auto&) {});
    // Waits for the first load to finish, which finds no item. The value seen after the save must
    // then come from a reload and not from a slow first read.
    ASSERT_TRUE(test::waitUntil([&] { return till.container->read(stockItemFutureProvider("milk")).hasValue(); }));
    const int before = till.container->read(stockItemsCacheUpdateNotifierProvider);
    test::runTask(till.items().save(milk()));
    EXPECT_GT(till.container->read(stockItemsCacheUpdateNotifierProvider), before);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* value = till.container->read(stockItemFutureProvider("milk")).valueOrNull();
        // Two separate questions: whether the provider has loaded, and whether the item it loaded
        // exists.
        return value && value->has_value();
    }));
    EXPECT_EQ(till.pending(), 1);
    EXPECT_FALSE(cloud("milk"));

    const QDateTime sentAt = till.clock.now();
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const std::optional<StockItem> sent = cloud("milk");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->name, QStringLiteral("Milk"));
    EXPECT_EQ(sent->settingsFor("s1")->reorderPoint, 4000);
    // The stamp is the till's clock time with its zone, then "#" and the user id. The exact
    // comparison relies on the test clock standing still between reading sentAt and sending.
    EXPECT_EQ(sent->lastEdit, toIso8601WithTz(sentAt) + QStringLiteral("#u1"));
}

TEST_F(StockItemsInTheCloud, TwoTillsKeepEachOthersSiteChangesAndBatchesAndTheLaterSendersName)
{
    test::InventoryTill first(table.endpoint(), table.name(), "s1", "u1");
    test::InventoryTill second(table.endpoint(), table.name(), "s2", "u2");
    StockItem seeded = milk();
    seeded.siteSettings.insert("s2", StockSiteSettings{.track = true});
    test::runTask(first.items().save(seeded));
    ASSERT_NO_FATAL_FAILURE(first.sendAll());
    // The second till learns of the item from the table, so both tills make their edits from the
    // same starting copy.
    test::runTask(second.items().refresh());
    ASSERT_TRUE(second.localItems().fetchOne("acc", "milk"));

    // Both go offline before editing, so neither sees the other's change until the sends below.
    first.goOffline();
    second.goOffline();
    StockItem atFirst = *first.localItems().fetchOne("acc", "milk");
    StockSiteSettings s1 = *atFirst.settingsFor("s1");
    s1.reorderPoint = 6000;
    s1.batches = {batch("a1", 1000)};
    atFirst = atFirst.withSiteSettings("s1", s1).copyWith({.name = QStringLiteral("Milk (first)")});
    test::runTask(first.items().save(atFirst));

    StockItem atSecond = *second.localItems().fetchOne("acc", "milk");
    StockSiteSettings s2 = *atSecond.settingsFor("s2");
    s2.location = QStringLiteral("Bar fridge");
    // This copy of s1 still has the reorder point 4000. The second till changes just the batches,
    // so sending them must not put 4000 back over the first till's 6000.
    StockSiteSettings s1There = *atSecond.settingsFor("s1");
    s1There.batches = {batch("b1", 2000)};
    atSecond = atSecond.withSiteSettings("s2", s2)
                   .withSiteSettings("s1", s1There)
                   .copyWith({.name = QStringLiteral("Milk (second)")});
    test::runTask(second.items().save(atSecond));

    // The order of these two sends decides the name: both tills changed it, and the one that sends
    // later wins. Swapping them would turn the expected name and the "#u2" stamp around.
    ASSERT_NO_FATAL_FAILURE(first.sendAll());
    ASSERT_NO_FATAL_FAILURE(second.sendAll());
    const std::optional<StockItem> both = cloud("milk");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->name, QStringLiteral("Milk (second)"));
    EXPECT_EQ(both->settingsFor("s1")->reorderPoint, 6000);
    EXPECT_EQ(both->settingsFor("s2")->location, QStringLiteral("Bar fridge"));
    // The batches each till added to the same site are joined; neither list replaces the other.
    EXPECT_EQ(both->settingsFor("s1")->batches, (QList<StockBatch>{batch("a1", 1000), batch("b1", 2000)}));
    EXPECT_TRUE(both->lastEdit->endsWith(QStringLiteral("#u2")));

    // The first till's next refresh brings the other's changes home.
    first.clock.advance(1s);
    test::runTask(first.items().refresh());
    // Compares the whole item, so a field that the refresh failed to bring over would show up
    // here.
    EXPECT_EQ(first.localItems().fetchOne("acc", "milk"), both);
}

TEST_F(StockItemsInTheCloud, ANewItemOverOneAnotherTillMadeKeepsItsPacksSuppliersAndSites)
{
    test::InventoryTill other(table.endpoint(), table.name(), "s2", "u2");
    StockItem theirs = milk("p-cold-brew");
    theirs.siteSettings = {{"s2", StockSiteSettings{.track = true, .location = "Bar"}}};
    theirs.packs = {StockPack{.name = "Case", .qtyBase = 12, .defaultBuy = true, .lastCost = 18}};
    theirs.supplierItems = {SupplierItem{.supplierId = "sup1", .supplierSku = "CB-12"}};
    // Sent before the next till exists, so the table already holds an item under the id that till
    // is about to create.
    test::runTask(other.items().save(theirs));
    ASSERT_NO_FATAL_FAILURE(other.sendAll());

    // This till has never read the item, so it makes the product's own.
    test::InventoryTill till(table.endpoint(), table.name());
    Product plain = coffee();
    // Without sizes, ensuring the product makes a single item and nothing else gets in the way of
    // the merge.
    plain.variants.clear();
    test::runTask(till.items().ensureForProduct(plain, "s1"));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const std::optional<StockItem> both = cloud("p-cold-brew");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->name, QStringLiteral("Cold brew"));
    // The item made from the product has no packs or suppliers, and sending it must not count as
    // removing the ones already stored.
    EXPECT_EQ(both->packs, theirs.packs);
    EXPECT_EQ(both->supplierItems, theirs.supplierItems);
    EXPECT_EQ(both->baseUnit, BaseUnit::ml);  // the unset unit of a new item is no change
    EXPECT_EQ(both->settingsFor("s2")->location, QStringLiteral("Bar"));
    // Tracking at s1 comes from the new item, while s2's settings stay as the other till left
    // them.
    EXPECT_TRUE(both->trackedAt("s1"));
}

TEST_F(StockItemsInTheCloud, ARefreshKeepsAnEditStillWaitingAndASecondOneReturnsAtOnce)
{
    test::InventoryTill till(table.endpoint(), table.name());
    test::runTask(till.items().save(milk()));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    // Written straight into the table, so the till can learn of it by a refresh alone. Its "id"
    // attribute deliberately differs from the id in its sort key.
    test::dynamoCall("PutItem", {{"TableName", table.name()},
                                 {"Item", jsonToDdb(QJsonObject{{"pk", "ACCOUNT#acc"},
                                                                {"sk", "STOCKITEM#sugar"},
                                                                {"id", "ignored"},
                                                                {"name", "Sugar"},
                                                                {"unit", "g"}})}});
    till.goOffline();
    test::runTask(till.items().save(milk().copyWith({.name = QStringLiteral("Oat milk")})));
    // The network is back but the edit is still in the queue, so the refresh meets an older copy
    // of an item with a change waiting.
    till.relay.restore();

    const int before = till.container->read(stockItemsCacheUpdateNotifierProvider);
    // A QCoro task starts running when it is called, so the first refresh is already under way
    // when the second one is made.
    QCoro::Task<void> running = till.items().refresh();
    test::runTask(till.items().refresh());  // returns at once, while the first still fetches
    EXPECT_TRUE(till.items().refreshing());
    test::runTask(std::move(running));
    EXPECT_FALSE(till.items().refreshing());
    EXPECT_GT(till.container->read(stockItemsCacheUpdateNotifierProvider), before);
    // The table still says "Milk" at this point; taking its copy would have undone the waiting
    // edit on screen.
    EXPECT_EQ(till.localItems().fetchOne("acc", "milk")->name, QStringLiteral("Oat milk"));
    EXPECT_EQ(till.localItems().fetchOne("acc", "sugar")->baseUnit, BaseUnit::g);  // named by its key
    // The refresh neither sent the change nor dropped it, so the send below can still deliver the
    // new name.
    EXPECT_EQ(till.pending(), 1);
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_EQ(cloud("milk")->name, QStringLiteral("Oat milk"));
}

TEST_F(StockItemsInTheCloud, OnHandAcrossTheShopsCountsThisShopsUnsentMovementsAndFailsWhenTheCloudCannotBeRead)
{
    // Gives the account three shops. s2 has a summary in the table, s1 has just a local movement
    // and s3 has neither.
    const auto shops = [](DocumentDatabase&, const Clock&, std::vector<Override>& bindings) {
        bindings.push_back(accountSitesProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Site>> {
            QList<Site> sites;
            for (const char* id : {"s1", "s2", "s3"}) {
                Site site;
                site.id = QString::fromLatin1(id);
                sites.append(site);
            }
            co_return sites;
        }));
    };
    test::InventoryTill till(table.endpoint(), table.name(), "s1", "u1", shops);
    test::dynamoCall("PutItem", {{"TableName", table.name()},
                                 {"Item", jsonToDdb(QJsonObject{{"pk", "ACCOUNT#acc"},
                                                                {"sk", "STOCK#s2#flour"},
                                                                {"onHand", 5000},
                                                                {"costValue", 10}})}});
    till.goOffline();
    test::runTask(till.movements().record(StockMovement::create("adj#1", "s1", "flour", StockMovementType::adjusted, -2,
                                                                0, std::nullopt, till.clock.now()),
                                          true));
    // The movement was recorded offline; the connection is restored so the other shops' numbers
    // can be read.
    till.relay.restore();

    const auto across = till.container->listen(stockOnHandAcrossSitesProvider("flour"), [](const auto&) {});
    // The return type is spelled out so that the lambda hands back a reference and does not copy
    // the value on each poll.
    const auto& read = [&]() -> const AsyncValue<QHash<QString, double>>& {
        return till.container->read(stockOnHandAcrossSitesProvider("flour"));
    };
    // Stops on an error as well, so a failed read is not waited out to the time limit.
    ASSERT_TRUE(test::waitUntil([&] { return read().hasValue() || read().hasError(); }));
    // s1's -2 comes from the movement recorded on this till, s2's 5000 from the table, and s3 is
    // listed with 0 although it has no record.
    EXPECT_EQ(read().value(), (QHash<QString, double>{{"s1", -2}, {"s2", 5000}, {"s3", 0}}));

    till.goOffline();
    // Makes the provider read again. With the cloud out of reach it must fail, since showing this
    // shop's number alone would look like a complete total.
    till.container->invalidate(stockOnHandAcrossSitesProvider("flour"));
    ASSERT_TRUE(test::waitUntil([&] { return read().hasError(); }));
}

}  // namespace
}  // namespace brelvo
