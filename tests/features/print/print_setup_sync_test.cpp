/*
 * Checks how a site's print setup moves between the device's store, the log of waiting changes and
 * the cloud table. A save goes through repository(), which stores it locally and queues an event;
 * the coordinator sends the event, and refresh() brings the cloud's copy back. The tests steer
 * this path by cutting and restoring the relay and by moving the fake clock, then compare local(),
 * cloud() and the pending count. Later tests cover the providers above the store: reading an older
 * printer list, moving it over, what prints when paid, and the periodic refresher. The order of
 * cutting, saving and restoring decides which side holds the newer copy.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "core/session/app_inactive_service.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_site.h"
#include "core/sync/local_event_log.h"
#include "core/sync/refresh_requests.h"
#include "features/print/print_module.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/print_when_paid.h"
#include "utils/date_extensions.h"

#include <QTemporaryDir>

#include <tuple>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The print setup of site A on the fake clock, wired as start-up wires it, sending to DynamoDB
// Local through a relay the test cuts to take the network away.
class PrintSetupSync : public testing::Test, protected test::QueueOverCutCloud {
protected:
    std::unique_ptr<ProviderContainer> container;
    KeptAlive kept;
    std::optional<Site> held;  // the current site record, none until a test loads one

    void SetUp() override
    {
        // The edit stamps carry local time with its offset, so this zone is what makes the +13:00
        // checked in the first test come out the same on every machine.
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> {
                // A copy: GCC 12 moves a member named in co_return.
                co_return std::optional<Site>(held);
            }),
            dynamoServiceProvider.overrideWith([this](Ref&) {
                // The lambda below captures the name by value, so the service holds its own string
                // and does not reach back into the fixture for it.
                const QString name = table.name();
                return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; });
            })};
        // The list is moved into the container on the next line, so whatever has to be overridden
        // must be in it by then.
        printModule.createStoreRepositories(*database, clock, overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        printModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
    }
    void TearDown() override
    {
        // The kept subscriptions come from the container, so they are let go while it still
        // exists.
        kept.clear();
        container.reset();
    }

    PrintSetupRepository& repository() { return container->read(printSetupRepositoryProvider); }
    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }
    // Reads the device's records of site A by name, so the answer does not follow the current site
    // id when a test switches it.
    PrintSetup local() { return container->read(printSetupLocalRepositoryProvider).fetch(QStringLiteral("A")); }
    // Asks the cloud through the remote repository, so a test that has cut the relay restores it
    // before calling this.
    PrintSetup cloud() { return test::runTask(container->read(printSetupRemoteRepositoryProvider).fetch("A")); }
    int changes() { return container->read(printSetupChangedProvider); }
    // Waits for the provider to have a value and returns a plain copy of it; the subscription
    // lives only for the call. The answer is for whichever site is current at that moment.
    bool moved()
    {
        const auto subscription = container->listen(printSetupMovedProvider, [](const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return container->read(printSetupMovedProvider).hasValue(); }));
        return container->read(printSetupMovedProvider).value();
    }

    // An empty log means that every change has been dealt with, not that every change landed: one
    // refused by the cloud leaves the log too. An ASSERT only leaves this helper, so callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void sendAll()
    {
        coordinator().wake();
        ASSERT_TRUE(test::waitUntil([&] { return log->getPendingCount() == 0; }, 15s));
    }
    // Saved with the network cut, its send found offline.
    void saveOffline(const PrintJob& job)
    {
        relay.cut();
        test::runTask(repository().saveJob(job));
        // Waiting for the offline state proves that a send was tried and failed. Without it, a
        // test could restore the relay before the loss was noticed.
        ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
        // Exactly one event may wait here, so the log has to be empty when this helper is called.
        ASSERT_EQ(log->getPendingCount(), 1);
    }
    // The site record now holds `site`, as a refetch would bring it.
    void load(Site site)
    {
        // The id is forced to the one SetUp made current, so callers can pass a bare Site().
        site.id = QStringLiteral("A");
        held = std::move(site);
        // The provider's override copies held each time it runs, so assigning held has no effect
        // until the provider is made to run again.
        container->invalidate(currentSiteProvider);
        kept.push_back(container->listen(currentSiteProvider, [](const auto&) {}));
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
    }
    const PrintSetup& setupRead()
    {
        // This listener stays in kept after the return, unlike the one in moved(), as the caller
        // gets a reference and not a copy.
        kept.push_back(container->listen(printSetupProvider, [](const auto&) {}));
        EXPECT_TRUE(test::waitUntil([&] { return container->read(printSetupProvider).hasValue(); }));
        return container->read(printSetupProvider).value();
    }
    // The id is the same in every call, so kitchenJob("Kitchen") and kitchenJob("Bar") are two
    // versions of one job. No edit stamp is set here.
    static PrintJob kitchenJob(const QString& name)
    {
        PrintJob job;
        job.id = QStringLiteral("j1");
        job.name = name;
        job.printerIds = {QStringLiteral("p1")};
        return job;
    }
};

// Both sides start at Kitchen, then Bar is saved while the network is cut. A refresh at that point
// reads Kitchen from the cloud, and the waiting Bar must still be what the device shows.
TEST_F(PrintSetupSync, AJobSavedOfflineOutlivesARefreshThatBringsAnOlderCloudCopy)
{
    test::runTask(repository().saveJob(kitchenJob("Kitchen"), true));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    ASSERT_NO_FATAL_FAILURE(saveOffline(kitchenJob("Bar")));
    relay.restore();

    // The counter has to rise even though the job ends up with the name it had before, since the
    // refresh wrote the cloud's copy and put the waiting change back over it.
    const int before = changes();
    test::runTask(repository().refresh());
    EXPECT_EQ(log->getPendingCount(), 1);  // not sent yet: the cloud still has the old name
    EXPECT_EQ(cloud().allJobs().value(0).name, QStringLiteral("Kitchen"));
    ASSERT_EQ(local().allJobs().size(), 1);
    EXPECT_EQ(local().allJobs()[0].name, QStringLiteral("Bar"));
    EXPECT_GT(changes(), before);

    ASSERT_NO_FATAL_FAILURE(sendAll());
    clock.advance(1s);  // what the first refresh put back lies before the next one
    test::runTask(repository().refresh());
    const PrintJob stored = local().allJobs().value(0);
    EXPECT_EQ(stored.name, QStringLiteral("Bar"));
    EXPECT_EQ(stored.printerIds, QStringList{"p1"});
    // The copy the cloud sent back carries the stamp the change was queued with, a millisecond
    // past the one it replaced: local time with its offset and the user.
    EXPECT_EQ(stored.lastEdit, toIso8601WithTz(clock.now().addSecs(-1).addMSecs(1)) + QStringLiteral("#u1"));
    EXPECT_TRUE(stored.lastEdit.value_or(QString()).contains(QStringLiteral("+13:00#")))
        << stored.lastEdit->toStdString();
}

// Walks one job through three conflicts in turn: the cloud already has this very change, the cloud
// has someone else's change, and the cloud has no item any more. Each part starts from the state
// the one before left behind.
TEST_F(PrintSetupSync, AQueuedChangeLandsOnlyOnTheCopyItWasMadeOnOrOnItsOwnEarlierSend)
{
    test::runTask(repository().saveJob(kitchenJob("Kitchen"), true));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const PrintJob kitchen = local().allJobs().value(0);
    ASSERT_TRUE(kitchen.lastEdit);
    EXPECT_EQ(cloud().allJobs().value(0).lastEdit, kitchen.lastEdit);

    // The put lands but its answer is lost: the resend finds its own stamp there and is done.
    relay.loseFirstAnswerTo("PutItem");
    // Copying the stored job keeps its lastEdit, the stamp the cloud holds too. That is how the
    // queued change knows which copy it was made on.
    PrintJob bar = kitchen;
    bar.name = QStringLiteral("Bar");
    test::runTask(repository().saveJob(bar));
    // Two separate waits: the first shows that the put reached the table and its answer was
    // dropped, the second that this device has noticed and taken itself to be offline.
    ASSERT_TRUE(test::waitUntil([&] { return relay.answersLost() == 1; }, 10s));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
    EXPECT_EQ(log->getPendingCount(), 1);
    relay.restore();
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_EQ(cloud().allJobs().value(0).name, QStringLiteral("Bar"));
    // Equal stamps show that the resend settled on the first put and did not leave the cloud with
    // a stamp the device does not know.
    EXPECT_EQ(cloud().allJobs().value(0).lastEdit, local().allJobs().value(0).lastEdit);

    // Another till renames it while this till's rename waits: theirs stands and this till takes it.
    PrintJob grill = local().allJobs().value(0);
    grill.name = QStringLiteral("Grill");
    ASSERT_NO_FATAL_FAILURE(saveOffline(grill));
    relay.restore();
    clock.advance(1s);
    // This write goes straight to the remote repository, past the local log, so the device still
    // believes that its Grill is based on the cloud's latest copy.
    test::runTask(container->read(printSetupRemoteRepositoryProvider).upsertJob(kitchenJob("Pass"), "A"));
    // The log drains although Grill never lands: a change that lost to another till is dropped and
    // not tried again.
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_EQ(cloud().allJobs().value(0).name, QStringLiteral("Pass"));
    // Taking over the other till's copy may finish after the log is empty, so the name is waited
    // for and not read once.
    EXPECT_TRUE(test::waitUntil([&] { return local().allJobs().value(0).name == QLatin1String("Pass"); }));

    // Removed elsewhere: a change of the old copy does not bring it back.
    test::dynamoCall("DeleteItem", {{"TableName", table.name()},
                                    {"Key", QJsonObject{{"pk", QJsonObject{{"S", "SITE#A"}}},
                                                        {"sk", QJsonObject{{"S", "PRINTJOB#j1"}}}}}});
    // The device has not heard of the removal, so its copy still reads Pass and the rename is
    // queued as usual. Sending it must find no item to change and must not create one.
    PrintJob fry = local().allJobs().value(0);
    fry.name = QStringLiteral("Fry");
    test::runTask(repository().saveJob(fry));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_TRUE(cloud().allJobs().isEmpty());
}

// Nothing has ever been sent, so the cloud's setup is empty while the only job waits in the log.
// Taking that empty answer at face value would wipe the job.
TEST_F(PrintSetupSync, AnEmptyCloudCopyLeavesTheSetupAloneWhileItsChangeWaits)
{
    ASSERT_NO_FATAL_FAILURE(saveOffline(kitchenJob("Kitchen")));
    relay.restore();
    const int before = changes();
    test::runTask(repository().refresh());
    EXPECT_EQ(local().allJobs().value(0).name, QStringLiteral("Kitchen"));
    EXPECT_EQ(changes(), before);

    // Offline, the refresh finds nothing and changes nothing.
    relay.cut();
    test::runTask(repository().refresh());
    // The flag has to drop after a refresh that could not reach the cloud as well, or the setup
    // would look as if it were refreshing for good.
    EXPECT_FALSE(repository().refreshing());
    EXPECT_EQ(local().allJobs().size(), 1);
}

TEST_F(PrintSetupSync, CloudItemsAreNamedByTheirSortKeyAndTombstonesAreStoredButNeverRouted)
{
    // Writes raw items so that the test can leave out attributes the repository would fill in. The
    // attributes are taken by value because the two keys are added to them.
    const auto putItem = [&](const QString& sk, QJsonObject attributes) {
        attributes.insert("pk", QJsonObject{{"S", "SITE#A"}});
        attributes.insert("sk", QJsonObject{{"S", sk}});
        test::dynamoCall(QStringLiteral("PutItem"), QJsonObject{{"TableName", table.name()}, {"Item", attributes}});
    };
    // With no id or kind attribute, the id is the part of the sort key after the #, here abc12345,
    // and the kind falls back to docket.
    putItem(QStringLiteral("PRINTJOB#abc12345"), QJsonObject{{"printerIds", QJsonObject{{"L", QJsonArray()}}}});
    // This sort key belongs to neither a printer nor a job, and the counts of one each below show
    // that the item is passed over.
    putItem(QStringLiteral("PRINTMAP#x"), QJsonObject());
    PrinterDevice gone;
    gone.id = QStringLiteral("p9");
    gone.name = QStringLiteral("Old kitchen");
    gone.address = QStringLiteral("10.0.0.9");
    gone.removed = true;
    test::runTask(repository().savePrinter(gone, true));
    ASSERT_NO_FATAL_FAILURE(sendAll());

    const PrintSetup fetched = cloud();
    ASSERT_EQ(fetched.allJobs().size(), 1);
    EXPECT_EQ(fetched.allJobs()[0].id, QStringLiteral("abc12345"));
    EXPECT_EQ(fetched.allJobs()[0].kind, PrintJobKind::docket);
    ASSERT_EQ(fetched.allPrinters().size(), 1);
    EXPECT_TRUE(fetched.allPrinters()[0].removed);

    test::runTask(repository().refresh());
    // allPrinters() counts the removed printer, while printers() and printer() hide it. Code that
    // picks where to print should therefore use the latter two.
    EXPECT_EQ(local().allPrinters().size(), 1);
    EXPECT_TRUE(local().printers().isEmpty());
    EXPECT_EQ(local().printer(QStringLiteral("p9")), std::nullopt);
}

TEST_F(PrintSetupSync, ReadersSeeTheStoredSetupAndWritesNeedASite)
{
    PrinterDevice kitchen;
    kitchen.id = QStringLiteral("p1");
    kitchen.name = QStringLiteral("Kitchen");
    kitchen.address = QStringLiteral("10.0.0.7");
    relay.cut();
    test::runTask(repository().savePrinter(kitchen, true));
    // The job points at p1, so the single docket target awaited below needs both this record and
    // the printer saved just before it.
    test::runTask(repository().saveJob(kitchenJob("Kitchen dockets"), true));
    const auto nowSubscription = container->listen(printSetupNowProvider, [](const PrintSetup&) {});
    ASSERT_TRUE(test::waitUntil([&] {
        return container->read(printSetupNowProvider).targets(PrintJobKind::docket, std::nullopt).size() == 1;
    }));
    EXPECT_TRUE(moved());

    // Other sites' records stay under their own keys.
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("B"));
    EXPECT_FALSE(moved());
    EXPECT_TRUE(container->read(printSetupNowProvider).isEmpty());

    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    try {
        // With no current site there is no key to store the record under, so the call has to
        // throw. Returning normally reaches FAIL().
        container->read(printersSyncProvider).applyUpdate(kitchen.toJson());
        FAIL();
    } catch (const NoActiveSiteException& refused) {
        EXPECT_EQ(refused.userMessage(), QStringLiteral("No active site"));
    }
}

TEST_F(PrintSetupSync, ASiteOnItsOlderPrinterListPrintsFromItUntilItIsMovedOver)
{
    Site site;
    // Three entries over two addresses: k1 and f1 are one device used for both dockets and
    // receipts.
    for (const auto& [id, address, type] :
         {std::tuple{"k1", "10.0.0.7", "docket"}, std::tuple{"b1", "10.0.0.8", "docket"},
          std::tuple{"f1", "10.0.0.7", "receipt"}}) {
        Printer entry;
        entry.id = QString::fromLatin1(id);
        entry.name = entry.id;
        entry.address = QString::fromLatin1(address);
        entry.type = QString::fromLatin1(type);
        site.printers.append(entry);
    }
    ASSERT_NO_FATAL_FAILURE(load(site));
    // Before the move no records are stored, and the setup readers get is worked out from the
    // site's own list.
    EXPECT_EQ(setupRead(), PrintSetup::fromSite(*held));
    EXPECT_FALSE(moved());

    relay.cut();
    test::runTask(repository().moveOver());
    EXPECT_EQ(local().allPrinters().size(), 2);  // two entries share 10.0.0.7
    EXPECT_EQ(local().allJobs().size(), 3);
    // Two printers and three jobs give five events, one for each record.
    EXPECT_EQ(log->getPendingCount(), 5);
    for (const SyncEvent& event : log->getPending())
        EXPECT_EQ(event.operation, QStringLiteral("create"));
    EXPECT_TRUE(moved());
    ASSERT_TRUE(test::waitUntil([&] { return container->read(printSetupNowProvider).jobs().size() == 3; }));

    // Once moved, nothing is moved again.
    test::runTask(repository().moveOver());
    // A second run that stored everything again would push the count past five.
    EXPECT_EQ(log->getPendingCount(), 5);
}

// Even an empty list leaves one record behind: a receipt job that is switched on but has no
// printer to go to.
TEST_F(PrintSetupSync, MovingASiteWithoutPrintersStoresTheOneReceiptJob)
{
    ASSERT_NO_FATAL_FAILURE(load(Site()));
    relay.cut();
    test::runTask(repository().moveOver());
    ASSERT_EQ(local().allJobs().size(), 1);
    const PrintJob receipts = local().allJobs()[0];
    EXPECT_EQ(receipts.id, QStringLiteral("receipts"));
    EXPECT_EQ(receipts.kind, PrintJobKind::receipt);
    EXPECT_EQ(receipts.name, QStringLiteral("Receipts"));
    EXPECT_TRUE(receipts.on);
    EXPECT_TRUE(receipts.printerIds.isEmpty());
}

TEST_F(PrintSetupSync, AnUnreadableStoredRecordFailsTheSetupAndPrintingFallsBackToTheSitesList)
{
    Site site;
    Printer front;
    front.id = QStringLiteral("f1");
    front.name = QStringLiteral("Front");
    front.address = QStringLiteral("10.0.0.8");
    front.type = QStringLiteral("receipt");
    site.printers = {front};
    Register till;
    till.id = QStringLiteral("r1");
    site.registers = {till};
    ASSERT_NO_FATAL_FAILURE(load(site));
    // Put straight into the database, as the name is a number where a string belongs. The key is
    // made of site, type and id, so the record is read along with site A's others.
    database->put(PrintSetupLocalRepository::defaultStore, QStringLiteral("A/job/bad"),
                  QJsonObject{{"id", "bad"}, {"name", 5}, {"_siteId", "A"}, {"_type", "job"}});
    kept.push_back(container->listen(printSetupProvider, [](const auto&) {}));
    ASSERT_TRUE(test::waitUntil([&] { return container->read(printSetupProvider).hasError(); }));
    // The setup provider has failed, yet the one receipt printer on the site's record, f1, is
    // still found as a target.
    EXPECT_EQ(container->read(printSetupNowProvider).targets(PrintJobKind::receipt, std::nullopt).size(), 1);
}

TEST_F(PrintSetupSync, WhatPrintsWhenPaidIsReadForEveryRegisterThatIsOn)
{
    EXPECT_TRUE(whenPaidNow(*container).isEmpty());  // no site loaded
    Site site;
    Printer kitchen;
    kitchen.id = QStringLiteral("k1");
    kitchen.name = QStringLiteral("Kitchen");
    kitchen.address = QStringLiteral("10.0.0.7");
    kitchen.type = QStringLiteral("docket");
    kitchen.autoPrint = true;
    site.printers = {kitchen};
    site.settings.docketsPrePrint = true;
    Register unset;
    unset.id = QStringLiteral("r1");
    Register off = unset;
    off.id = QStringLiteral("r2");
    off.switchedOff = true;
    Register own = unset;
    own.id = QStringLiteral("r3");
    own.receiptsWhenPaid = true;
    own.docketsAsPaymentStarts = false;
    site.registers = {unset, off, own};
    ASSERT_NO_FATAL_FAILURE(load(site));
    // r1 sets nothing, so it follows the site: k1 prints by itself and docketsPrePrint is true,
    // giving asPaymentStarts and no receipt. r3's own false turns that into whenPaid, and its own
    // true turns receipts on. r2 is switched off and left out.
    EXPECT_EQ(whenPaidNow(*container),
              (WhenPaidByRegister{{QStringLiteral("r1"), WhenPaid{DocketTiming::asPaymentStarts, false}},
                                  {QStringLiteral("r3"), WhenPaid{DocketTiming::whenPaid, true}}}));
}

TEST_F(PrintSetupSync, TheRefresherRunsOnASiteItHasNotSeenOnRequestsAndEveryFiveMinutesUnlessInactive)
{
    test::runTask(container->read(printSetupRemoteRepositoryProvider).upsertJob(kitchenJob("Kitchen"), "A"));
    const auto refresher = container->listen(printSetupRefresherProvider, [](const auto&) {});
    // The default wait is long because a refresh is expected; the checks that nothing happens pass
    // 300ms, since they use up their whole wait.
    const auto refreshed = [&](const char* name, std::chrono::milliseconds wait = 10s) {
        return test::waitUntil([&] { return local().allJobs().value(0).name == QLatin1String(name); }, wait);
    };
    EXPECT_FALSE(refreshed("Kitchen", 300ms));  // no site loaded yet: nothing to refresh for
    // A request alone is enough to refresh, even with no site record loaded.
    container->read(refreshRequestProvider.notifier()).bump();
    EXPECT_TRUE(refreshed("Kitchen"));

    test::runTask(container->read(printSetupRemoteRepositoryProvider).upsertJob(kitchenJob("Grill"), "A"));
    ASSERT_NO_FATAL_FAILURE(load(Site()));  // the site's record arrives: a site not seen before
    EXPECT_TRUE(refreshed("Grill"));

    test::runTask(container->read(printSetupRemoteRepositoryProvider).upsertJob(kitchenJob("Bar"), "A"));
    container->read(appIsInactiveProvider.notifier()).set(true);
    clock.advance(PrintSetupRefresher::period);
    EXPECT_FALSE(refreshed("Bar", 300ms));
    container->read(appIsInactiveProvider.notifier()).set(false);
    // The period that passed while inactive brought nothing, so a further one is let go by after
    // the flag is cleared.
    clock.advance(PrintSetupRefresher::period);
    EXPECT_TRUE(refreshed("Bar"));
}

}  // namespace
}  // namespace brelvo
