/*
 * Exercises the cached products repository together with its queue, its on-device rows and a
 * DynamoDB Local table reached through a relay that can be cut. A change goes to the repository,
 * shows in the local rows at once and waits in the queue; once the queue is empty, the tests read
 * the raw table item to see what was really written. Writing through the remote repository
 * directly plays the part of another till. The clock is fake, so edit stamps and refresh intervals
 * move only when a test advances it. A test that was offline must restore the relay before it
 * waits for the queue to empty.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "queue_over_cut_cloud.h"
#include "refused_queue.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/app_inactive_service.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/sync/refresh_requests.h"
#include "core/sync/sync_coordinator.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/model/system_products.h"
#include "features/products/products_module.h"
#include "features/products/services/import/product_import_controller.h"
#include "features/products/services/menu_import/menu_import_controller.h"
#include "features/products/services/product_edit_controller.h"
#include "utils/debug_logger_service.h"
#include "utils/logging_providers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// A shop's own product, with no `sites` and no `lastEdit`. Later assertions count on the price of
// 4.5 and the category "hot", so changing them here changes what those tests expect.
Product named(const QString& id, const QString& name)
{
    Product product;
    product.id = id;
    product.name = name;
    product.price = 4.5;
    product.categoryId = QStringLiteral("hot");
    return product;
}

Site shop(const QString& id)
{
    Site site;
    site.id = id;
    site.accountId = QStringLiteral("acc");
    return site;
}

// Shop A of account acc, wired as start-up wires the products, sending to DynamoDB Local
// through a relay the test cuts to take the network away.
class ProductsCache : public testing::Test, protected test::QueueOverCutCloud {
protected:
    std::unique_ptr<ProviderContainer> container;
    // Holds subscriptions that must last for the whole test, such as those made at registration
    // and the refresh ticker's.
    KeptAlive kept;
    // The override below copies this list when it runs, so a test that needs two shops assigns it
    // before its first product change.
    QList<Site> shops{shop("A")};

    // The order matters: the local repositories are opened while the override list can still be
    // changed, then the container takes the list, then the session is filled in, and only then are
    // the products registered with the queue.
    void SetUp() override
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // The clock belongs to the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would delete an object that is not on the heap.
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> {
                // This answers shop A even after a test changes the current site id, which is a
                // separate provider.
                co_return std::optional<Site>(shop("A"));
            }),
            accountSitesProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Site>> { co_return QList<Site>(shops); }),
            dynamoServiceProvider.overrideWith([this](Ref&) {
                // The client is given the relay's address and not the table's own, which is what
                // lets `relay.cut()` take the network away. The name is copied into the inner
                // lambda, so that lambda does not refer back to this scope.
                const QString name = table.name();
                return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; });
            })};
        test::runTask(productsModule.openLocalRepositories(*database, clock, overrides));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Shop, user and account are set before registration, so they are in place when the queue
        // is first given its product handling.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        productsModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
    }
    // Subscriptions are released before the container they came from, and the container goes while
    // the clock, log and database it uses still exist.
    void TearDown() override
    {
        kept.clear();
        container.reset();
    }

    // The provider is read on each call, so after a shop switch this returns the new shop's
    // repository. A reference taken before the switch should not be carried over it.
    ProductsCachedRepository& products() { return container->read(productsCachedRepositoryProvider); }
    ProductsRemoteRepository& cloud() { return container->read(productsRemoteRepositoryProvider); }
    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }
    // Reads the device's rows directly, without the cached repository's fallback to the cloud, so
    // it shows what is really stored on the device.
    QStringList localIds(const QString& site = QStringLiteral("A"))
    {
        QStringList ids;
        for (const Product& product : test::runTask(container->read(productsLocalRepositoryProvider).fetchProducts(site)))
            ids.append(product.id);
        return ids;
    }
    // Returns the item in DynamoDB's typed form, so a text is found under "S", a number under "N"
    // as text, and a nested map under "M". The consistent read makes a write that has just been
    // acknowledged visible.
    std::optional<QJsonObject> stored(const QString& pk, const QString& sk)
    {
        const QJsonObject answer = test::dynamoCall(
            "GetItem", {{"TableName", table.name()},
                        {"Key", QJsonObject{{"pk", QJsonObject{{"S", pk}}}, {"sk", QJsonObject{{"S", sk}}}}},
                        {"ConsistentRead", true}});
        return answer.contains("Item") ? std::optional<QJsonObject>(answer.value("Item").toObject()) : std::nullopt;
    }
    // Writes the account's catalogue row straight into the table. Tests call it before their first
    // create, because the mode decides whether new products are shared.
    void setRule(const QString& mode)
    {
        test::dynamoCall("PutItem", {{"TableName", table.name()},
                                     {"Item", QJsonObject{{"pk", QJsonObject{{"S", "ACCOUNT#acc"}}},
                                                          {"sk", QJsonObject{{"S", "CATALOGUE"}}},
                                                          {"mode", QJsonObject{{"S", mode}}}}}});
    }
    // Matches the whole message and searches everything logged so far, so a line from an earlier
    // step of the same test also counts.
    bool logged(const QString& message)
    {
        for (const DebugLogEntry& entry : container->read(debugLoggerProvider).logs())
            if (entry.message == message)
                return true;
        return false;
    }
    // An empty queue means that each event was finished with, either sent or dropped; the tests
    // check the table or the log to tell which. A failed ASSERT only returns from this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void sendAll()
    {
        // After a send has found the network gone, the queue waits to be woken, so restoring the
        // relay alone would not empty it.
        coordinator().wake();
        ASSERT_TRUE(test::waitUntil([&] { return log->getPendingCount() == 0; }, 15s));
    }
    // With the network cut until its send was found offline; the queue then waits to be woken.
    void goOffline()
    {
        // The create of p0 that triggers the failed send stays in the queue, and callers must
        // count it among their pending events.
        relay.cut();
        test::runTask(products().createProduct(named("p0", "Long black"), false));
        ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
    }
};

TEST_F(ProductsCache, ACreateWhileTheCloudIsCutShowsAtOnceAndIsSentOnceItIsBack)
{
    relay.cut();
    test::runTask(products().createProduct(named("p1", "Flat white"), true));
    EXPECT_EQ(localIds(), QStringList{"p1"});
    const QList<Product> listed = test::runTask(products().fetchProducts());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].sites, std::nullopt);   // one shop: it stays the shop's own
    EXPECT_EQ(log->getPendingCount(), 1);
    EXPECT_GT(container->read(productsCacheUpdateNotifierProvider), 0);

    // Waiting for the offline state before restoring ensures that a send has really failed.
    // Otherwise the first attempt might go through, and the retry would not be tested.
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
    relay.restore();
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const std::optional<QJsonObject> row = stored("SITE#A", "PRODUCT#p1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("name").toObject().value("S"), "Flat white");
}

TEST_F(ProductsCache, AChangeQueuedBeforeTheListMovedIntoRowsIsKeptAndSent)
{
    relay.cut();
    test::runTask(products().createProduct(named("p1", "Flat white"), false));
    ASSERT_EQ(log->getPendingCount(), 1);
    // The device as the previous version left it: the list, the queued create applied, as one record.
    ProductsLocalRepository& local = container->read(productsLocalRepositoryProvider);
    // p0 exists only in this hand-made list, while p1 comes from the rows that the queued create
    // wrote. Together they show that both older and recent products survive the move.
    QJsonArray items{named("p0", "Long black").toJson()};
    for (const Product& product : local.read("A"))
        items.append(product.toJson());
    // The rows are emptied first, so whatever is listed afterwards can only have come from the old
    // record.
    test::runTask(local.clearSite("A"));
    database->put(mainStore, "products_site_A",
                  QString::fromUtf8(QJsonDocument(QJsonObject{{"siteId", "A"}, {"products", items}, {"cachedAt", "x"}})
                                        .toJson(QJsonDocument::Compact)));

    // The result counts lists and not products: one list is moved although it holds two products.
    EXPECT_EQ(ProductsLocalRepository::migrateLegacyLists(*database), 1);
    EXPECT_EQ(localIds(), (QStringList{"p0", "p1"}));
    // Moving the list must leave the queue alone: the create is neither lost nor queued a second
    // time.
    EXPECT_EQ(log->getPendingCount(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
    relay.restore();
    ASSERT_NO_FATAL_FAILURE(sendAll());
    ASSERT_TRUE(stored("SITE#A", "PRODUCT#p1"));
}

// The row's edit stamp decides who wins. An update is accepted only while the row still carries
// the `lastEdit` of the copy the edit began from, so a row that has changed or gone makes the
// queued update drop.
TEST_F(ProductsCache, AShopsOwnProductIsReplacedOnlyOverTheCopyItWasEditedFrom)
{
    test::runTask(products().createProduct(named("p1", "Flat white"), false));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const std::optional<Product> sent = test::runTask(products().fetchProduct("p1"));
    ASSERT_TRUE(sent && sent->lastEdit);
    // The stamp on the device and the one in the table must be equal, or the shop's next edit
    // would be refused as out of date.
    EXPECT_EQ(stored("SITE#A", "PRODUCT#p1")->value("edit").toObject().value("S").toString(), *sent->lastEdit);

    // Another till edits it while this till's edit waits: theirs stands and this till takes it.
    relay.cut();
    Product cortado = *sent;
    cortado.name = QStringLiteral("Cortado");
    test::runTask(products().updateProduct(cortado));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
    relay.restore();
    // One second gives the other till's write a different stamp from the edit already waiting
    // here.
    clock.advance(1s);
    // This edit also starts from the copy that was sent, so it still matches the row and is
    // accepted. The waiting Cortado then finds a stamp it does not know.
    Product piccolo = *sent;
    piccolo.name = QStringLiteral("Piccolo");
    // This goes past the queue and the device's rows, so this till has no knowledge of the change,
    // as with a real second till.
    test::runTask(cloud().putProduct(piccolo, "A"));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_EQ(stored("SITE#A", "PRODUCT#p1")->value("name").toObject().value("S"), "Piccolo");
    EXPECT_EQ(test::runTask(products().fetchProduct("p1"))->name, "Piccolo") << "the device shows what won";
    EXPECT_EQ(container->read(productSaveRefusalsProvider),
              QStringList{"Cortado was changed on another till; your change was not saved"});
    // Refusals stay listed until dismissed. Without this, the exact comparison after the deletion
    // would also find the Cortado message.
    container->read(productSaveRefusalsProvider.notifier()).dismiss();

    // Deleted elsewhere: an edit of the old copy does not bring it back.
    test::dynamoCall("DeleteItem", {{"TableName", table.name()},
                                    {"Key", QJsonObject{{"pk", QJsonObject{{"S", "SITE#A"}}},
                                                        {"sk", QJsonObject{{"S", "PRODUCT#p1"}}}}}});
    // The device still lists the product, since nothing has told it about the deletion, and so the
    // edit can be made and queued.
    Product mocha = *test::runTask(products().fetchProduct("p1"));
    mocha.name = QStringLiteral("Mocha");
    test::runTask(products().updateProduct(mocha));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_FALSE(stored("SITE#A", "PRODUCT#p1"));
    EXPECT_TRUE(logged("Dropped an event the row no longer accepts"));
    EXPECT_EQ(container->read(productSaveRefusalsProvider),
              QStringList{"Mocha was removed on another till; your change was not saved"});
    // The refusal also removes the device's copy, so the product does not linger in the list after
    // it has gone from the cloud.
    EXPECT_FALSE(test::runTask(products().fetchProduct("p1")));
}

TEST_F(ProductsCache, AnImportChangesOnlyWhatItsFileSaysOverAnotherTillsEdit)
{
    Product latte = named("p1", "Latte");
    // The imported file has only name and price columns, so this description must never be altered
    // by the import itself.
    latte.description = QStringLiteral("Velvety");
    test::runTask(products().createProduct(latte, false));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    // The plan is built from the products the device lists at that moment. Whatever changes
    // between making the plan and running it is what the two halves of this test are about.
    const auto plan = [this](const QString& price) {
        return buildPlan({}, test::runTask(products().fetchProducts()), guessMapping({"Name", "Price"}), {},
                         {{"Latte", price}});
    };
    // The subscription keeps the import controller alive until its run has finished. An import
    // that is later refused by the cloud still counts as run to the end here, because the refusal
    // comes only when the queue sends.
    const auto run = [this](ImportPlan planned) {
        ProviderSubscription held = container->listen(productImportControllerProvider, [](const auto&) {});
        const ImportOutcome outcome = test::runTask(container->read(productImportControllerProvider.notifier())
                                                        .run(std::move(planned), DuplicatePolicy::update, {}));
        EXPECT_EQ(outcome.stoppedAtLine, std::nullopt);
        ASSERT_NO_FATAL_FAILURE(sendAll());
    };
    const auto storedText = [this](const char* attribute) {
        return stored("SITE#A", "PRODUCT#p1")->value(attribute).toObject().value("S").toString();
    };
    // DynamoDB returns numbers as text without trailing zeros, so the file's "5.00" is compared as
    // "5".
    const auto storedPrice = [this] {
        return stored("SITE#A", "PRODUCT#p1")->value("price").toObject().value("N").toString();
    };

    // Another till changes the description after this till's plan, and this till has read it.
    const ImportPlan first = plan("5.00");
    clock.advance(1s);
    Product there = *test::runTask(products().fetchProduct("p1"));
    there.description = QStringLiteral("Oat milk by default");
    test::runTask(cloud().putProduct(there, "A"));
    // The refresh brings the new description and its stamp to the device. The run must start from
    // this copy and not from the one inside the plan, or "Velvety" would be written back.
    test::runTask(products().refreshNow());
    ASSERT_NO_FATAL_FAILURE(run(first));
    EXPECT_EQ(storedPrice(), "5");
    EXPECT_EQ(storedText("desc"), "Oat milk by default");

    // This till has not read the next change: its import is refused and said, the other's stands.
    const ImportPlan second = plan("5.50");
    // This time no refresh follows the other till's write, so the device's stamp is out of date
    // when the import sends.
    clock.advance(1s);
    there = *test::runTask(products().fetchProduct("p1"));
    there.description = QStringLiteral("Double shot");
    there.price = 5.2;
    test::runTask(cloud().putProduct(there, "A"));
    // The import is made later than the other till's change and must still lose: what counts is
    // the copy it started from, not which edit is newer.
    clock.advance(1s);
    ASSERT_NO_FATAL_FAILURE(run(second));
    EXPECT_EQ(storedPrice(), "5.2");
    EXPECT_EQ(storedText("desc"), "Double shot");
    EXPECT_EQ(container->read(productSaveRefusalsProvider),
              QStringList{"Latte was changed on another till; your change was not saved"});
    // After the refusal the device holds the other till's version without a separate refresh.
    EXPECT_EQ(test::runTask(products().fetchProduct("p1"))->description, "Double shot");
}

// Saving an import again must continue the first attempt. Products already saved keep their ids
// and stay shared, and only their corrected values change.
TEST_F(ProductsCache, AStoppedMenuImportSavedAgainKeepsItsSharedProductsAsWritten)
{
    setRule("sharedFirst");
    shops = {shop("A"), shop("B")};
    // Eggs carries a choice group so that option ids can be followed across both runs; Hash comes
    // second so that the first run stops after Eggs has been saved.
    const QJsonObject menu = QJsonDocument::fromJson(R"({"sections": [{"name": "Brunch", "items": [
        {"name": "Eggs", "price": 12, "choices": [{"name": "Toast", "mustChoose": true,
                                                   "options": [{"name": "Sourdough"}, {"name": "Rye"}]}]},
        {"name": "Hash", "price": 9}]}]})")
                                 .object();
    // The plan is shared because the run records each line's saved product in it. The second run
    // needs this same object to know what already exists.
    auto plan = std::make_shared<menu_import::MenuImportPlan>(
        menu_import::MenuImportPlan::build(menu_import::MenuFile::fromJson(menu),
                                           {Category{.id = "brunch", .name = "Brunch"}}, {}));
    ProviderSubscription held = container->listen(menu_import::menuImportControllerProvider, [](const auto&) {});
    menu_import::MenuImportController& imports = container->read(menu_import::menuImportControllerProvider.notifier());
    // The refusal is set on the database file and matches the product's name, so Eggs is queued
    // normally and Hash fails. The same call with false lifts it again before the second run.
    test::refuseQueuedProductNamed(database->path(), "Hash");
    EXPECT_EQ(test::runTask(imports.run(plan, {})).stoppedAt, std::optional<QString>("Hash"));
    test::refuseQueuedProductNamed(database->path(), "Hash", false);
    ASSERT_TRUE(plan->lines[0].saved);
    // These ids are made during the run, so they are read here and used below to show that the
    // second run did not create new ones.
    const QString eggs = plan->lines[0].saved->id;
    const QString toast = plan->lines[0].saved->options.value(0).id;

    plan->lines[0].item.price = 13;  // a fix made before saving again
    EXPECT_EQ(test::runTask(imports.run(plan, {})).stoppedAt, std::nullopt);
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_FALSE(stored("SITE#A", "PRODUCT#" + eggs)) << "a shared product became the shop's own";
    // A shared product lives under the account's key, with one entry for each shop inside `shops`.
    // A shop's own product lives under SITE# instead, which is why both keys are checked.
    const std::optional<QJsonObject> row = stored("ACCOUNT#acc", "PRODUCT#" + eggs);
    ASSERT_TRUE(row);
    const QJsonObject entries = row->value("shops").toObject().value("M").toObject();
    EXPECT_EQ(entries.keys(), (QStringList{"A", "B"}));
    // The price corrected between the runs reached the shop's entry, so the second run updated
    // Eggs and did not skip it as already saved.
    EXPECT_EQ(entries.value("A").toObject().value("M").toObject().value("price").toObject().value("N"), "13");
    // Decoding the row gives the options as records, which makes the comparison of the option's id
    // direct.
    const Product read = ProductsRemoteRepository::fromDdb(*row);
    ASSERT_EQ(read.options.size(), 1);
    EXPECT_EQ(read.options[0].id, toast);
}

// Creating a product at shop A writes one account row with an entry for each shop. Both shops get
// the price, but the category belongs to A alone, and at B the product starts hidden.
TEST_F(ProductsCache, ANewProductUnderSharedFirstIsCarriedByEveryShop)
{
    setRule("sharedFirst");
    shops = {shop("A"), shop("B")};
    test::runTask(products().createProduct(named("p1", "Flat white"), true));
    ASSERT_NO_FATAL_FAILURE(sendAll());

    const std::optional<QJsonObject> row = stored("ACCOUNT#acc", "PRODUCT#p1");
    ASSERT_TRUE(row);
    const QJsonObject entries = row->value("shops").toObject().value("M").toObject();
    EXPECT_EQ(entries.keys(), (QStringList{"A", "B"}));
    const QJsonObject atB = entries.value("B").toObject().value("M").toObject();
    EXPECT_EQ(atB.value("price").toObject().value("N"), "4.5");
    // B has its own categories, so A's category id is left out of B's entry and not copied there.
    EXPECT_FALSE(atB.contains("catId"));
    EXPECT_EQ(atB.value("vis").toObject().value("BOOL"), false);
    EXPECT_EQ(entries.value("A").toObject().value("M").toObject().value("catId").toObject().value("S"), "hot");
    EXPECT_FALSE(stored("SITE#A", "PRODUCT#p1"));

    // The shop sees its own values of the shared row after a refresh.
    test::runTask(products().refreshNow());
    const std::optional<Product> seen = test::runTask(products().fetchProduct("p1"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->categoryId, QStringLiteral("hot"));
    // Besides its own values, the shop keeps the whole map of entries, so it can tell which other
    // shops carry the product.
    EXPECT_TRUE(seen->sites && seen->sites->contains("B"));
}

// The fetched list knows only c1, as the device's changes have not been sent. Writing it over the
// rows as it stands would lose p0 and p2, so the changes still waiting must be laid over it.
TEST_F(ProductsCache, ChangesMadeDuringABackgroundFetchAreStillListedAfterIt)
{
    test::runTask(cloud().putProduct(named("c1", "Scone"), "A"));
    ASSERT_NO_FATAL_FAILURE(goOffline());
    // The network is back but the queue has not been woken, so the fetch can reach the cloud while
    // the local changes remain unsent.
    relay.restore();

    // The task runs up to its first wait as soon as it is called, so the repository already
    // reports that it is syncing on the next line.
    QCoro::Task<void> syncing = products().backgroundSync(QStringLiteral("A"));
    ASSERT_TRUE(products().isSyncing());
    // Two changes started together while the fetch is out.
    QCoro::Task<void> first = products().createProduct(named("p2", "Mocha"), false);
    // Both changes are under way before either is awaited, so neither may overwrite the other's
    // result in the rows.
    QCoro::Task<void> second = products().upsertProduct(named("p0", "Long black, large"), false);
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    test::runTask(products().backgroundSync(QStringLiteral("A")));   // skipped: one at a time
    EXPECT_TRUE(logged("Skipped - sync already in progress"));
    test::runTask(std::move(syncing));
    EXPECT_FALSE(products().isSyncing());
    EXPECT_TRUE(logged("Completed successfully"));

    const QList<Product> listed = test::runTask(products().fetchProducts());
    QStringList ids;
    for (const Product& product : listed)
        ids.append(product.id + ":" + product.name);
    // Sorting takes the listing order out of the comparison; only the contents matter here.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"c1:Scone", "p0:Long black, large", "p2:Mocha"}));
    // The three events are the create of p0 made when going offline, the create of p2 and the
    // upsert of p0.
    EXPECT_EQ(log->getPendingCount(), 3);

    // Once sent, a later refresh holds them from the cloud.
    ASSERT_NO_FATAL_FAILURE(sendAll());
    // With the queue empty and eleven minutes gone by, a refresh no longer needs the remembered
    // changes. They are let go, and the three products still listed now come from the cloud alone.
    clock.advance(11min);
    test::runTask(products().refreshNow());
    EXPECT_TRUE(products().remembered().empty());
    EXPECT_EQ(localIds().size(), 3);
}

TEST_F(ProductsCache, AnUpdateOfASharedRowThatIsGoneIsDroppedWithALogLine)
{
    Product shared = named("s1", "Brownie");
    // Having `sites` sends the update to the account's row. That row was never written, and an
    // update must not create it.
    shared.sites = QMap<QString, ProductSiteEntry>{{"A", ProductSiteEntry{.price = 4.5}}};
    test::runTask(products().updateProduct(shared));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_TRUE(logged("Dropped an event the row no longer accepts"));
    EXPECT_FALSE(stored("ACCOUNT#acc", "PRODUCT#s1"));

    // A replayed shared create finds its row and is dropped the same way, not retried.
    test::runTask(cloud().putProduct(shared, "A", std::nullopt, true));
    // This create meets a row that already exists. It would be refused on each retry as well, so
    // it is dropped, and it must not be counted among the events given up.
    test::runTask(products().createProduct(shared, false));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_TRUE(coordinator().givenUp().isEmpty());
}

// A save carries the shop prices shown in the form, but only those the user changed may be
// written. Otherwise an old price on the screen would undo another till's newer one.
TEST_F(ProductsCache, ASaveSendsTheOtherShopsPricesItChangedAndLeavesTheirOthers)
{
    Product shared = named("p1", "Flat white");
    shared.sites = QMap<QString, ProductSiteEntry>{
        {"A", ProductSiteEntry{.price = 4.5}}, {"B", ProductSiteEntry{.price = 5.0}}, {"C", ProductSiteEntry{.price = 5.0}}};
    test::runTask(cloud().putProduct(shared, "A", std::nullopt, true));
    test::runTask(products().refreshNow());
    // This copy has C at 5.0, and the save later compares the typed prices with it.
    const Product loaded = *test::runTask(products().fetchProduct("p1"));

    // Meanwhile another till prices the product at C; this form still shows C's old price.
    test::runTask(cloud().setShopPrices(loaded, std::nullopt, {{"C", 5.2}}));
    Product edited = loaded;
    edited.price = 4.8;
    // The form's own shop A takes its price from the product, 4.8. B was typed as 6.5 against a
    // loaded 5.0 and is written. C is still 5.0, as loaded, so it is left out and the cloud's 5.2
    // stays.
    test::runTask(saveWithAvailability(products(), edited, loaded, std::optional(std::optional(QStringList{"A", "B", "C"})),
                                       {{"B", 6.5}, {"C", 5.0}}));
    ASSERT_NO_FATAL_FAILURE(sendAll());

    const QJsonObject entries = stored("ACCOUNT#acc", "PRODUCT#p1")->value("shops").toObject().value("M").toObject();
    const auto priceAt = [&](const char* shop) {
        return entries.value(shop).toObject().value("M").toObject().value("price").toObject().value("N").toString();
    };
    EXPECT_EQ(priceAt("A"), "4.8");
    EXPECT_EQ(priceAt("B"), "6.5");
    EXPECT_EQ(priceAt("C"), "5.2");
}

// A save that both shares a product and edits it does so in two steps, and the second can fail
// alone. The callback hands over the shared product after the first step, so the form can go on
// from there.
TEST_F(ProductsCache, AfterAShareTheFormTakesTheSharedProductSoALaterFailureBlocksNoSave)
{
    shops = {shop("A"), shop("B")};
    test::runTask(products().createProduct(named("p1", "Flat white"), false));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const Product loaded = *test::runTask(products().fetchProduct("p1"));
    const std::optional<std::optional<QStringList>> both(std::optional(QStringList{"A", "B"}));
    clock.advance(1s);  // the share's refresh comes after the create it replaces

    // The share goes through; the product's own write then fails (the session gone meanwhile).
    std::optional<Product> taken;
    // The callback runs after the share and before the product's own write. Removing the user
    // inside it makes exactly that second write fail.
    Product edited = loaded;
    edited.price = 5;
    try {
        test::runTask(saveWithAvailability(products(), edited, loaded, both, {}, [&](const Product& moved) {
            taken = moved;
            container->read(currentUserIdProvider.notifier()).set(std::nullopt);
        }));
        // Reached only if nothing was thrown; without it, a save that went through would skip the
        // catch block and pass unnoticed.
        ADD_FAILURE() << "the product's write did not fail";
    } catch (const std::exception& failure) {
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains("No authenticated user")) << failure.what();
    }
    // The callback must have run and delivered a product that already has its shop entries, or the
    // second save below would have nothing to start from.
    ASSERT_TRUE(taken && taken->sites);
    container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));

    // The next Save starts from the shared product: nothing to share again, the price is written.
    edited = *taken;
    // The price was not written in the failed attempt, so it is set again on the shared copy.
    edited.price = 5;
    test::runTask(saveWithAvailability(products(), edited, *taken, both, {}));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const QJsonObject entries = stored("ACCOUNT#acc", "PRODUCT#p1")->value("shops").toObject().value("M").toObject();
    EXPECT_EQ(entries.value("A").toObject().value("M").toObject().value("price").toObject().value("N"), "5");
    // Once shared, the product must not also remain as the shop's own row, or it would exist
    // twice.
    EXPECT_FALSE(stored("SITE#A", "PRODUCT#p1"));
}

TEST(ChangedShopPrices, OnlyPricesThatDifferFromTheCloudsAreWritten)
{
    Product loaded;
    loaded.price = 4.0;
    // C is in the map without a price, which is different from a shop that is missing from it, as
    // N and M are.
    loaded.sites = QMap<QString, ProductSiteEntry>{{"A", {.price = 4.0}}, {"B", {.price = 5.0}}, {"C", {}}};
    const QMap<QString, ProductSiteEntry> carried{{"A", {}}, {"B", {}}, {"C", {}}, {"N", {}}, {"M", {}}};
    const ShopPrices typed{{"B", 5.0}, {"C", std::nullopt}, {"N", 4.0}, {"M", 4.5}, {"X", 9.0}};
    // B and C as loaded; N was given the loaded price by its carrying; X is not carried.
    EXPECT_EQ(changedShopPrices(loaded, carried, typed), (ShopPrices{{"M", 4.5}}));
    // Taking a price away counts as a change just as setting one does: B goes from 5.0 to none and
    // C from none to 3.0, so both are returned.
    EXPECT_EQ(changedShopPrices(loaded, carried, {{"B", std::nullopt}, {"C", 3.0}}),
              (ShopPrices{{"B", std::nullopt}, {"C", 3.0}}));
}

TEST_F(ProductsCache, DeleteArchivesTheRowAndTheListGoesEmpty)
{
    test::runTask(products().createProduct(named("p1", "Flat white"), false));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    test::runTask(products().deleteProduct(named("p1", "Flat white")));
    // Checked before the queue has sent, so the product leaves the list at once and does not wait
    // for the cloud.
    EXPECT_TRUE(localIds().isEmpty());
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_FALSE(stored("SITE#A", "PRODUCT#p1"));
    // The row is moved within the same partition under a DEL# key, so a deletion keeps the
    // product's data.
    EXPECT_TRUE(stored("SITE#A", "DEL#PRODUCT#p1"));
}

TEST_F(ProductsCache, ReadsFillAMissAndFallBackToTheCloudRows)
{
    // A miss with nothing in the cloud writes nothing and tries again next time.
    EXPECT_TRUE(test::runTask(products().fetchProducts()).isEmpty());
    EXPECT_TRUE(logged("Cache miss - fetching from remote"));
    // The first read found nothing and must not have stored "empty" as an answer, or this product
    // would not be fetched by the next read.
    test::runTask(cloud().putProduct(named("c1", "Scone"), "A"));
    Product other = named("s9", "Pie");
    // Only shop B has an entry, so the row is in the account but must not show in shop A's list,
    // nor when it is asked for by id.
    other.sites = QMap<QString, ProductSiteEntry>{{"B", ProductSiteEntry{}}};
    test::runTask(cloud().putProduct(other, "B", std::nullopt, true));
    EXPECT_EQ(test::runTask(products().fetchProducts()).size(), 1);
    EXPECT_TRUE(logged("Initial cache populated"));

    Product variant = named("c2", "Cup");
    // The barcode belongs to a variant and not to the product, so the lookup below has to search
    // the variants too.
    variant.variants = {ProductVariant{.id = "v1", .values = {"8oz"}, .barcode = QStringLiteral("9400ab")}};
    test::runTask(products().createProduct(variant, false));
    // The lookup takes a "bc:" prefix, ignores spaces around the code and does not mind its case.
    // The fallback product has an empty id, so a miss fails the comparison and does not
    // dereference nothing.
    EXPECT_EQ(test::runTask(products().fetchProduct("bc: 9400AB ")).value_or(Product{}).id, QStringLiteral("c2"));
    EXPECT_EQ(test::runTask(products().fetchProduct("s9")), std::nullopt);   // not carried here

    // A search with a blank query and no categories is the whole list.
    EXPECT_EQ(test::runTask(products().searchProducts(QStringList{}, QStringLiteral("  "))).size(), 2);
    EXPECT_EQ(test::runTask(products().searchProducts(std::nullopt, QStringLiteral("SCO"))).size(), 1);
    // The search provider adds the system products: all of them without a query, else the matches.
    const auto searched = [&](const ProductSearch& search) {
        // The listener keeps this search alive while its answer is loading; it is released when
        // the lambda returns.
        const auto held = container->listen(productsListSearchProvider(search), [](const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(productsListSearchProvider(search)).isLoading(); }));
        QStringList names;
        for (const Product& product : container->read(productsListSearchProvider(search)).value())
            names.append(product.name);
        return names;
    };
    EXPECT_EQ(searched({{"hot"}, QString()}).size(), 2 + SystemProducts::all().size());
    // The name is taken from the system products themselves, so the test does not depend on which
    // ones there are, as long as the shop's products do not match it.
    const QString systemName = SystemProducts::all().value(0).name;
    EXPECT_EQ(searched({{}, systemName}), QStringList{systemName});

    // Products already in web order record nothing.
    const auto recorded = [&] { return container->read(productsCacheUpdateNotifierProvider); };
    // The notifier's number is used as a counter of recorded changes, so only differences are
    // compared.
    const int before = recorded();
    QList<Product> ordered{named("c1", "Scone"), variant};
    // Each position in the list is the wanted `sortWeb`. With 0 and 1 both already match and
    // nothing is recorded. With 5 at position 1 only that product is written, so the counter rises
    // by one and c2 is stored with 1.
    ordered[0].sortWeb = 0;
    ordered[1].sortWeb = 1;
    test::runTask(products().reorderCategoryProductsWeb(ordered));
    EXPECT_EQ(recorded(), before);
    ordered[1].sortWeb = 5;
    test::runTask(products().reorderCategoryProductsWeb(ordered));
    EXPECT_EQ(recorded(), before + 1);
    EXPECT_EQ(test::runTask(products().fetchProduct("c2")).value_or(Product{}).sortWeb, 1);
}

// Having no shop is a normal state for the list providers but an error for the repository. The
// providers must turn it into an empty list, plus the system products for the search, and recover
// by themselves once a shop is chosen.
TEST_F(ProductsCache, BeforeAShopIsChosenTheListsHoldNoShopProductsAndReportNoFailure)
{
    test::runTask(cloud().putProduct(named("c1", "Scone"), "A"));
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    // Both listeners stay for the whole test, so choosing a shop later must refresh the providers
    // that are already in use.
    const auto list = container->listen(productsListFutureProvider, [](const auto&) {});
    const ProductSearch everything{{}, QString()};
    const auto search = container->listen(productsListSearchProvider(everything), [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] {
        return !container->read(productsListFutureProvider).isLoading()
               && !container->read(productsListSearchProvider(everything)).isLoading();
    }));
    EXPECT_FALSE(container->read(productsListFutureProvider).hasError());
    EXPECT_TRUE(container->read(productsListFutureProvider).value().isEmpty());
    EXPECT_EQ(container->read(productsListSearchProvider(everything)).value().size(), SystemProducts::all().size());
    // The repository itself still refuses to read without a shop.
    EXPECT_THROW(test::runTask(products().fetchProducts()), NoActiveSiteException);

    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
    // The shop list then holds the one product from the cloud, and the search holds it together
    // with the system products.
    ASSERT_TRUE(test::waitUntil([&] {
        const AsyncValue<QList<Product>> now = container->read(productsListFutureProvider);
        const AsyncValue<QList<Product>> found = container->read(productsListSearchProvider(everything));
        // The search reads the cloud too: the test ends only once it has its answer.
        return !now.isLoading() && now.value().size() == 1 && !found.isLoading()
               && found.value().size() == SystemProducts::all().size() + 1;
    }));
}

TEST_F(ProductsCache, TheTickerRefreshesAtOnceEveryFiveMinutesAndOnRequestsAlsoWhileInactive)
{
    test::runTask(cloud().putProduct(named("c1", "Scone"), "A"));
    // Listening is what starts the ticker. The first refresh comes without moving the clock, and
    // the subscription lasts until the fixture is taken down.
    kept.push_back(container->listen(productsRefreshTickerProvider, [](const AsyncValue<int>&) {}));
    ASSERT_TRUE(test::waitUntil([&] { return localIds() == QStringList{"c1"}; }));

    test::runTask(cloud().putProduct(named("c2", "Muffin"), "A"));
    // The interval is 300 seconds, and one step of the clock must bring exactly one tick: the
    // value is 1 afterwards.
    clock.advance(300s);
    ASSERT_TRUE(test::waitUntil([&] { return localIds().size() == 2; }));
    const int* tick = container->read(productsRefreshTickerProvider).valueOrNull();
    // A missing value becomes -1, so a ticker that is still loading or has failed is reported as a
    // plain mismatch.
    EXPECT_EQ(tick ? *tick : -1, 1);

    container->read(appIsInactiveProvider.notifier()).set(true);
    test::runTask(cloud().putProduct(named("c3", "Tart"), "A"));
    clock.advance(300s);
    // Lets work that is already due run before the check; without it, an unwanted tick could still
    // be waiting and go unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(localIds().size(), 2);   // no ticks while inactive
    // A requested refresh is not tied to the interval, so it must get through while the app is
    // still inactive.
    container->read(refreshRequestProvider.notifier()).bump();
    ASSERT_TRUE(test::waitUntil([&] { return localIds().size() == 3; }));
}

// The queue must hand a new shop's events to that shop's repository. If it kept the first one, the
// create at B would be applied and remembered in the wrong place.
TEST_F(ProductsCache, AShopSwitchRegistersTheNewRepositoryWithTheQueue)
{
    test::runTask(products().createProduct(named("a1", "Scone"), false));
    ASSERT_EQ(products().remembered().size(), 1u);
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("B"));
    // Taken after the switch, so this is the repository for shop B and not the one that still
    // remembers a1.
    ProductsCachedRepository& atB = products();
    EXPECT_TRUE(atB.remembered().empty());   // a new repository for the new shop
    test::runTask(atB.createProduct(named("b1", "Pie"), false));
    EXPECT_EQ(atB.remembered().size(), 1u);   // the queue applied it through the new one
    // Each shop has its own rows on the device: the switch neither moves A's product to B nor
    // removes it.
    EXPECT_EQ(localIds("B"), QStringList{"b1"});
    EXPECT_EQ(localIds("A"), QStringList{"a1"});
}

}  // namespace
}  // namespace brelvo
