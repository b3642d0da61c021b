/*
 * Checks that saving what prints when a sale is paid changes three places together: the flags of
 * the chosen registers, the site's default and the automatic printing of the jobs. open() seeds
 * the site in the cloud and builds a container whose site and print repositories share one clock
 * and service. A test then calls saveWhenPaid() and reads the site back from the cloud and the
 * print setup from the device. open() has to come first, since the container does not exist before
 * it.
 */
#include "features/settings/site_cloud.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "core/sync/local_event_log.h"
#include "features/print/print_module.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/print_when_paid.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Site s1 of account a1 in DynamoDB Local, written only through the site service, with the print
// setup of the device beside it.
class WhenPaidSettings : public testing::Test {
protected:
    // The order of these fields matters: the log takes its clock from cloud and writes to the
    // database, which lies in the directory. Members are built from top to bottom and destroyed in
    // reverse, so each outlives what uses it.
    test::SiteCloud cloud;
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, cloud.clock);
    std::optional<Site> held;
    std::unique_ptr<ProviderContainer> container;
    KeptAlive kept;

    void open(Site site)
    {
        site.accountId = QStringLiteral("a1");
        site.id = QStringLiteral("s1");
        site.name = QStringLiteral("Harbour");
        site.created = QStringLiteral("2026-01-05T09:00:00.000+13:00");
        site.ver = 1;
        cloud.seed(SiteRemoteRepository::toDdb(site));
        // The current site is the record read back from the table and not the argument, so a save
        // starts from what the cloud holds. It is read once here and does not follow later saves.
        held = cloud.stored("a1", "s1");
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&cloud.clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            dynamoServiceProvider.overrideWith([this](Ref&) { return cloud.service; }),
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> {
                // A copy: GCC 12 moves a member named in co_return.
                co_return std::optional<Site>(held);
            })};
        printModule.createStoreRepositories(*database, cloud.clock, overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("a1"));
        printModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
        kept.push_back(container->listen(currentSiteProvider, [](const auto&) {}));
        kept.push_back(container->listen(printSetupNowProvider, [](const auto&) {}));
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
    }
    void TearDown() override
    {
        kept.clear();
        container.reset();
    }
    PrintSetup local() { return container->read(printSetupLocalRepositoryProvider).fetch(QStringLiteral("s1")); }
    // open() waits only for the site record. The print setup loads separately, and a test that
    // needs it waits here.
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([&] { return container->read(printSetupProvider).hasValue(); }));
    }

    // No printing flag is set, so a register made here follows the site until a test saves
    // something for it.
    static Register till(const QString& id)
    {
        Register made;
        made.id = id;
        made.name = id;
        return made;
    }
};

TEST_F(WhenPaidSettings, AsPaymentStartsForOneRegisterSetsItsFlagsTheSitesDefaultAndTheDocketJobsAuto)
{
    Site site;
    site.registers = {till("r1"), till("r2")};
    // Starts as false so that the true expected at the end can only come from the save.
    site.settings.docketsPrePrint = false;
    ASSERT_NO_FATAL_FAILURE(open(site));
    PrintSetupLocalRepository& stored = container->read(printSetupLocalRepositoryProvider);
    PrinterDevice kitchen;
    kitchen.id = QStringLiteral("p1");
    kitchen.name = QStringLiteral("Kitchen");
    kitchen.address = QStringLiteral("10.0.0.7");
    PrintJob docket;
    docket.id = QStringLiteral("d1");
    docket.printerIds = {QStringLiteral("p1")};
    // Copied from the docket job, so both jobs print to p1 and differ in id and kind alone.
    PrintJob receipts = docket;
    receipts.id = QStringLiteral("rc");
    receipts.kind = PrintJobKind::receipt;
    // The setup is in the cloud and the device holds the copies read from it, as after a refresh:
    // a queued change is sent only over the copy it was made on.
    PrintSetupRemoteRepository& remote = container->read(printSetupRemoteRepositoryProvider);
    test::runTask(remote.upsertPrinter(kitchen, "s1"));
    test::runTask(remote.upsertJob(docket, "s1"));
    test::runTask(remote.upsertJob(receipts, "s1"));
    // The fetched copies are what the device stores below, not the objects built above, so both
    // sides start from the same version of each record.
    const PrintSetup inCloud = test::runTask(remote.fetch("s1"));
    for (const PrinterDevice& printer : inCloud.allPrinters())
        stored.putPrinter("s1", printer);
    for (const PrintJob& job : inCloud.allJobs())
        stored.putJob("s1", job);
    // The records were put straight into the local store, so the provider is made to read it
    // again.
    container->invalidate(printSetupProvider);
    // The provider keeps its old value while it reloads: wait for the jobs just stored.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(printSetupNowProvider).jobs().size() == 2; }));

    // Flags unset and no job prints by itself: nothing does yet.
    EXPECT_EQ(whenPaidNow(*container).value(0).second, (WhenPaid{DocketTiming::whenTapped, false}));
    test::runTask(saveWhenPaid(*container, {QStringLiteral("r1")}, WhenPaid{DocketTiming::asPaymentStarts, false}));

    const Site saved = *cloud.stored("a1", "s1");
    // asPaymentStarts sets both docket flags, and receipts get an explicit false. r2 was not named
    // in the save, so its flag stays unset, which is different from false: it still follows the
    // site.
    EXPECT_EQ(saved.registers[0].docketsWhenPaid, true);
    EXPECT_EQ(saved.registers[0].docketsAsPaymentStarts, true);
    EXPECT_EQ(saved.registers[0].receiptsWhenPaid, false);
    EXPECT_EQ(saved.registers[1].docketsWhenPaid, std::nullopt);
    EXPECT_TRUE(saved.settings.docketsPrePrint);

    // Only the docket job changed (the receipt job already matched). The sync loop may have sent
    // it already: it is either still queued or in the cloud.
    const QList<SyncEvent> queued = log->getPending();
    if (!queued.isEmpty()) {
        ASSERT_EQ(queued.size(), 1);
        EXPECT_EQ(queued[0].entityType, QStringLiteral("printJob"));
        EXPECT_EQ(queued[0].operation, QStringLiteral("update"));
        EXPECT_EQ(queued[0].recordId, QStringLiteral("d1"));
    } else {
        const PrintSetup sent = test::runTask(remote.fetch("s1"));
        ASSERT_EQ(sent.allJobs().size(), 2);
        for (const PrintJob& job : sent.allJobs())
            EXPECT_EQ(job.autoPrint, job.id == QStringLiteral("d1")) << job.id.toStdString();
    }
    const PrintSetup after = local();
    // The local copy holds the change whether or not it has been sent, so these two hold after
    // either branch. The docket job comes first.
    EXPECT_TRUE(after.jobs()[0].autoPrint);
    EXPECT_FALSE(after.jobs()[1].autoPrint);
}

// The site has no stored records, only its own list. Storing just the changed docket job would
// leave the device with a setup that has lost its receipt printer, so the whole list has to be
// stored along with it.
TEST_F(WhenPaidSettings, ASiteStillOnItsOlderPrinterListIsStoredWholeBeforeAJobChanges)
{
    Site site;
    site.registers = {till("r1")};
    Printer kitchen;
    kitchen.id = QStringLiteral("k1");
    kitchen.name = QStringLiteral("Kitchen");
    kitchen.address = QStringLiteral("10.0.0.7");
    kitchen.type = QStringLiteral("docket");
    Printer front = kitchen;
    front.id = QStringLiteral("f1");
    front.name = QStringLiteral("Front");
    front.address = QStringLiteral("10.0.0.8");
    front.type = QStringLiteral("receipt");
    site.printers = {kitchen, front};
    ASSERT_NO_FATAL_FAILURE(open(site));
    ASSERT_NO_FATAL_FAILURE(settle());
    // These two jobs are worked out from the list, one for each printer entry; nothing is stored
    // yet.
    ASSERT_EQ(container->read(printSetupNowProvider).jobs().size(), 2);

    test::runTask(saveWhenPaid(*container, {QStringLiteral("r1")}, WhenPaid{DocketTiming::whenPaid, false}));
    const PrintSetup after = local();
    EXPECT_EQ(after.allPrinters().size(), 2);
    ASSERT_EQ(after.allJobs().size(), 2);
    // A job made from the older list keeps the id of its printer entry, so the docket job is found
    // as k1.
    const auto docket = std::find_if(after.allJobs().begin(), after.allJobs().end(),
                                     [](const PrintJob& job) { return job.id == QLatin1String("k1"); });
    ASSERT_NE(docket, after.allJobs().end());
    EXPECT_TRUE(docket->autoPrint);
    // Receipts were not part of the change, and they still find their one printer.
    EXPECT_EQ(after.targets(PrintJobKind::receipt, QStringLiteral("r1")).size(), 1);
}

}  // namespace
}  // namespace brelvo
