/*
 * Checks how floor plans travel between the cloud table, the device's own database and the list
 * provider that joins them. The fixture is one device whose cloud connection runs through a relay
 * that a test can cut and restore. Plans are saved through the remote repository, listed through
 * the provider and then looked up in the local repository or directly in the table. The tests
 * cover order, paging, offline use, unreadable caches and the version check that refuses a save
 * made from an outdated read.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/storage/document_database.h"
#include "features/tables/data/tables_local_repository.h"
#include "features/tables/data/tables_remote_repository.h"
#include "features/tables/services/layouts_list_provider.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "features/tables/tables_module.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Builds a plan whose table ids derive from its own id, such as "a-t0". The stamps are fixed, so
// two calls with the same arguments give equal plans and the result can be compared with one read
// back.
Layout plan(const QString& id, const QString& name, int tables = 1)
{
    Layout layout{.id = id, .name = name, .timestamp = "2026-03-14T10:00:00.000+13:00"};
    for (int i = 0; i < tables; ++i)
        layout.tables.append(RestaurantTable{.id = id + "-t" + QString::number(i), .name = QString::number(i + 1),
                                             .timestamp = "2026-03-14T10:00:00.000+13:00"});
    return layout;
}

QStringList idsOf(const QList<Layout>& layouts)
{
    QStringList ids;
    for (const Layout& layout : layouts)
        ids.append(layout.id);
    return ids;
}

// One device of site "s1": its own local database, its cloud table behind a relay the test cuts.
class FloorPlanStorage : public testing::Test {
protected:
    FloorPlanStorage()
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // The shared_ptr gets a deleter that does nothing, because the fixture owns the clock;
        // deleting it through the provider would destroy a member.
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> {
                Site site;
                site.id = QStringLiteral("s1");
                co_return std::optional<Site>(site);
            }),
            tablesRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                return std::make_unique<TablesRemoteRepository>(
                    ref.container(), DecimalDocumentClient(test::localDynamoClient(relay.urlFor(table.endpoint()))),
                    [name = table.name()] { return name; });
            }),
        };
        // Has to run before the container is built: it receives the list of overrides, and without
        // it the local repository provider throws when read, as the last test shows.
        test::runTask(tablesModule.openLocalRepositories(*database, clock, overrides));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The local repository is addressed by this same site id, "s1", throughout the tests.
        container->read(currentSiteIdProvider.notifier()).set(QString("s1"));
    }

    TablesRemoteRepository& remote() { return container->read(tablesRemoteRepositoryProvider); }
    TablesLocalRepository& local() { return container->read(tablesLocalRepositoryProvider); }

    // The list once it has settled past `loading`, listened to until then.
    AsyncValue<LayoutsSnapshot> settledList()
    {
        // The subscription lives until the function returns, so the provider is listened to for
        // the whole wait.
        const ProviderSubscription held = container->listen(layoutsListProvider, [](const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] {
            const AsyncValue<LayoutsSnapshot> list = container->read(layoutsListProvider);
            return !list.isLoading();
        }));
        return container->read(layoutsListProvider);
    }
    // Every snapshot one run of the list hands out, until it fails or gives a fresh list.
    QList<LayoutsSnapshot> oneRun()
    {
        QList<LayoutsSnapshot> seen;
        bool ended = false;
        // A run ends in one of three ways: an error, a snapshot marked stale, or a second
        // snapshot. The last is covered by the count in the wait below, as a fresh list carries no
        // mark of its own.
        const ProviderSubscription held =
            container->listen(layoutsListProvider, [&](const AsyncValue<LayoutsSnapshot>& next) {
                if (const LayoutsSnapshot* snapshot = next.valueOrNull()) {
                    seen.append(*snapshot);
                    ended = ended || snapshot->stale;
                }
                ended = ended || next.hasError();
            });
        // Adds the snapshot the provider already holds, as the listener collects those that come
        // later.
        if (const LayoutsSnapshot* first = container->read(layoutsListProvider).valueOrNull())
            seen.append(*first);
        EXPECT_TRUE(test::waitUntil([&] { return ended || seen.size() == 2; }));
        return seen;
    }
    std::optional<QJsonObject> stored(const QString& id) const
    {
        // Reads the item by its keys, past the repository, to show what was really written.
        const std::optional<QJsonObject> item = table.item("SITE#s1", "LAYOUT#" + id);
        return item ? std::optional(ddbToJson(*item)) : std::nullopt;
    }
    void putRaw(const QJsonObject& item)
    {
        // Writes an item past the repository, for shapes that upsertLayout would not produce.
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }

    test::TestTable table;
    // Members are built in the order written: the relay needs the table's endpoint, and the
    // database needs the directory. They go in reverse, so the container is gone before the clock
    // and the database it uses.
    test::TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    QTemporaryDir directory;
    test::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0), QTimeZone("Pacific/Auckland"))};
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(FloorPlanStorage, PlansAreSavedFetchedInIdOrderAndDeleted)
{
    // No plan and no cache: an empty list, not an error.
    const AsyncValue<LayoutsSnapshot> none = settledList();
    ASSERT_TRUE(none.hasValue());
    EXPECT_TRUE(none.value().layouts.isEmpty());
    EXPECT_FALSE(container->read(shopHasTablesProvider));

    // Saved out of order on purpose, so that the sorted result below is not just the order of
    // saving. Each plan is new and starts at version 1.
    for (const Layout& layout : {plan("c", "Patio"), plan("a", "Main"), plan("b", "Bar")})
        EXPECT_EQ(test::runTask(remote().upsertLayout(layout)).version, 1);
    EXPECT_EQ(idsOf(test::runTask(remote().fetchLayouts())), (QStringList{"a", "b", "c"}));
    const std::optional<QJsonObject> item = stored("a");
    ASSERT_TRUE(item);
    // The stamp is stored as "date", and the id is not repeated in the item because the sort key
    // "LAYOUT#a" already holds it.
    EXPECT_EQ(item->value("date").toString(), "2026-03-14T10:00:00.000+13:00");
    EXPECT_FALSE(item->contains("id"));

    const QList<Layout> listed = settledList().value().layouts;
    EXPECT_EQ(idsOf(listed), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(listed.first().tables, plan("a", "Main").tables);
    // Nothing here wrote to the local repository directly; going through the list filled it.
    EXPECT_EQ(idsOf(*local().fetchLayouts("s1")), (QStringList{"a", "b", "c"}));

    test::runTask(remote().deleteLayout("b"));
    EXPECT_FALSE(stored("b"));
    // Looked at before the list is read again, so it is the deletion itself that takes the plan
    // out of the device's copy.
    EXPECT_EQ(idsOf(*local().fetchLayouts("s1")), (QStringList{"a", "c"}));
    EXPECT_EQ(idsOf(settledList().value().layouts), (QStringList{"a", "c"}));
}

TEST_F(FloorPlanStorage, ASavedPlanTakesItsPlaceByIdInTheDevicesCopy)
{
    // Leaves a gap between a and c. The updates then cover the three cases: b is inserted in the
    // middle, a is replaced in place and d goes to the end.
    local().setLayouts("s1", {plan("a", "Main"), plan("c", "Patio")});
    local().updateLayout("s1", plan("b", "Bar"));
    local().updateLayout("s1", plan("a", "Main again"));
    local().updateLayout("s1", plan("d", "Deck"));
    const QList<Layout> cached = *local().fetchLayouts("s1");
    EXPECT_EQ(idsOf(cached), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(cached.first().name, "Main again");
}

TEST_F(FloorPlanStorage, PlansPastOneResultPageAllComeBack)
{
    // Four items of about 300 kB are more than DynamoDB Local's 1 MB page.
    QStringList ids;
    // The ids p0 to p3 are made in ascending order, so the list of saved ids is also the expected
    // order of the fetch.
    for (int i = 0; i < 4; ++i) {
        Layout big = plan(QString("p%1").arg(i), "Hall", 1);
        big.labels = {LayoutLabel{.id = "l", .text = QString(300'000, QChar('x')), .timestamp = big.timestamp}};
        test::runTask(remote().upsertLayout(big));
        ids.append(big.id);
    }
    const QList<Layout> fetched = test::runTask(remote().fetchLayouts());
    EXPECT_EQ(idsOf(fetched), ids);
    // The length of the last text shows that an item from a later page arrives whole.
    EXPECT_EQ(fetched.last().labels.first().text.size(), 300'000);
}

TEST_F(FloorPlanStorage, OfflineTheDevicesCopyShowsMarkedStaleAndWithoutOneTheListFails)
{
    relay.cut();
    // Nothing has been cached at this point, so there is no copy to fall back on and the error
    // reaches the list.
    EXPECT_TRUE(settledList().hasError());

    relay.restore();
    test::runTask(remote().upsertLayout(plan("a", "Main")));
    test::runTask(remote().upsertLayout(plan("b", "Bar")));
    // This read matters for more than its count: it puts both plans in the local database, which
    // the offline part below depends on.
    ASSERT_EQ(settledList().value().layouts.size(), 2);

    relay.cut();
    // Forces a new run; otherwise the list read while online could simply be handed out again.
    container->invalidate(layoutsListProvider);
    const QList<LayoutsSnapshot> seen = oneRun();
    ASSERT_EQ(seen.size(), 2);
    // The cached copy comes first and is not yet marked, since the cloud has not answered. When
    // the fetch fails, the same plans come again as stale.
    EXPECT_FALSE(seen.first().stale);
    EXPECT_TRUE(seen.last().stale);
    EXPECT_EQ(idsOf(seen.last().layouts), (QStringList{"a", "b"}));
    // Plans known only from the device's copy still count as having tables.
    EXPECT_TRUE(container->read(shopHasTablesProvider));
}

TEST_F(FloorPlanStorage, AnUnreadableCacheCountsAsNoneAndIsRewrittenFromTheCloud)
{
    test::runTask(remote().upsertLayout(plan("a", "Main")));
    const QJsonObject tableWithoutId{{"name", "1"}};
    const QJsonObject planWithBrokenTable{{"id", "x"}, {"name", "Old"}, {"tables", QJsonArray{tableWithoutId}}};
    // Two ways to be unreadable: text that is not JSON, and sound JSON in which a plan has a table
    // without an id.
    const QString unreadable[] = {
        QStringLiteral("{not json"),
        QString::fromUtf8(QJsonDocument(QJsonObject{{"siteId", "s1"}, {"layouts", QJsonArray{planWithBrokenTable}}})
                              .toJson(QJsonDocument::Compact)),
    };
    for (const QString& record : unreadable) {
        SCOPED_TRACE(record.toStdString());
        // Goes past the repository, straight to the key it reads, as the repository itself only
        // accepts plans.
        database->put(mainStore, TablesLocalRepository::keyFor("s1"), record);
        container->invalidate(layoutsListProvider);
        const AsyncValue<LayoutsSnapshot> list = settledList();
        ASSERT_TRUE(list.hasValue());
        EXPECT_EQ(idsOf(list.value().layouts), QStringList{"a"});
        EXPECT_FALSE(list.value().stale);
        // The bad record has been replaced, not just skipped, so the next start finds a readable
        // copy.
        EXPECT_EQ(idsOf(*local().fetchLayouts("s1")), QStringList{"a"});
    }
}

TEST_F(FloorPlanStorage, ASecondSaveFromTheSameReadIsRefusedAndOverwritesNothing)
{
    test::runTask(remote().upsertLayout(plan("a", "Main")));
    const Layout read = test::runTask(remote().fetchLayouts()).first();
    ASSERT_EQ(read.version, 1);

    // Both saves start from the same version 1. The first raises the stored version to 2, so the
    // second no longer matches and must fail.
    const Layout first = test::runTask(remote().upsertLayout(read.copyWith({.name = QString("First")})));
    EXPECT_EQ(first.version, 2);
    EXPECT_THROW(test::runTask(remote().upsertLayout(read.copyWith({.name = QString("Second")}))),
                 LayoutVersionConflictException);
    const Layout stored = test::runTask(remote().fetchLayouts()).first();
    // Read again from the cloud to show that the refused save changed neither the name nor the
    // version.
    EXPECT_EQ(stored.name, "First");
    EXPECT_EQ(stored.version, 2);
    EXPECT_EQ(local().fetchLayouts("s1"), std::nullopt);   // never fetched into the cache

    // A new plan over one that exists is refused too.
    EXPECT_THROW(test::runTask(remote().upsertLayout(plan("a", "Fresh"))), LayoutVersionConflictException);
}

TEST_F(FloorPlanStorage, APlanStoredWithoutAVersionSavesOnceAndThenCarriesOne)
{
    // The item has neither "ver" nor "date", and its plan must still be readable.
    putRaw({{"pk", "SITE#s1"},
            {"sk", "LAYOUT#old"},
            {"name", "Old room"},
            {"tables", QJsonArray{plan("old", "").tables.first().toMap()}}});
    const Layout read = test::runTask(remote().fetchLayouts()).first();
    EXPECT_EQ(read.id, "old");
    EXPECT_EQ(read.timestamp, toIso8601WithTz(clock.now()));   // stored without "date"
    EXPECT_FALSE(read.version);

    // With no version on either side the save is accepted and the item gets version 1. The same
    // read, still without a version, then conflicts with it.
    EXPECT_EQ(test::runTask(remote().upsertLayout(read)).version, 1);
    EXPECT_EQ(stored("old")->value("ver").toDouble(), 1);
    EXPECT_THROW(test::runTask(remote().upsertLayout(read)), LayoutVersionConflictException);
}

TEST(FloorPlanStartUp, TheDevicesCopyUnboundFailsWithItsSentence)
{
    ProviderContainer container;
    try {
        // A bare container has no overrides, so this read has to throw; the line after it turns a
        // silent success into a failure.
        container.read(tablesLocalRepositoryProvider);
        FAIL() << "read without start-up";
    } catch (const std::exception& unbound) {
        EXPECT_STREQ(unbound.what(), "tablesLocalRepositoryProvider must be overridden in main");
    }
}

}  // namespace
