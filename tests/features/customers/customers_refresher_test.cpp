/*
 * Tests how the device's copy of a shop's customers is refreshed, searched, kept through failures
 * and read again at start. A provider container joins the refresher and the copy to a fake clock,
 * a fake cloud and a real database in a temporary directory. Tests change the cloud, then trigger
 * a refresh by site, request or time, and look at both the stored rows and the search. The cloud
 * can be made to fail, or to hold its answers back until the test lets them go, which fixes the
 * order in which a read and a save land.
 */
#include "fake_clock.h"
#include "features/customers/fake_loyalty.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/session/app_inactive_service.h"
#include "core/session/current_session.h"
#include "core/sync/refresh_requests.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_local_repository.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The refresher on a fake clock, over a cloud held in memory and a real local copy.
class CustomersRefresherTest : public ::testing::Test {
protected:
    // The clock and the cloud are members of the fixture, so their shared pointers get deleters
    // that do nothing; an ordinary one would delete an object the fixture owns.
    std::vector<Override> overrides()
    {
        return {clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
                customersLocalRepositoryProvider.overrideWithValue(local),
                customersRemoteRepositoryProvider.overrideWithValue(
                    std::shared_ptr<CustomersRemoteRepository>(&cloud, [](CustomersRemoteRepository*) {}))};
    }
    // Names in the stored copy, read past the repository under test. No copy and an empty copy
    // both give an empty list, so a test that must tell them apart asks copyState().
    QStringList copyOf(const QString& site)
    {
        QStringList names;
        if (const std::optional<CustomersLocalRepository::Copy> copy = local->fetchCopy(site))
            for (const Customer& customer : copy->customers)
                names.append(customer.name);
        return names;
    }
    // Names as the copy's own search gives them, where copyOf() reads the database: a save has to
    // show in both.
    QStringList found(const QString& query)
    {
        QStringList names;
        for (const Customer& customer : copy().searchCopy(query))
            names.append(customer.name);
        return names;
    }
    CustomersCachedRepository& copy() { return container.read(customersCachedRepositoryProvider); }
    // A refresh reads the whole list, which the fake records as a search for the empty string.
    // Searches that fail or hang are counted as well, so this is the number of refreshes begun,
    // not landed.
    qsizetype refreshes() const { return cloud.searched.count(QString()); }
    void requestRefresh() { container.read(refreshRequestProvider.notifier()).bump(); }

    test::FakeClock clock;
    QTemporaryDir directory;
    // Members are built in this order and destroyed in reverse: the database needs the directory,
    // and the local repository needs the database and the clock.
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    std::shared_ptr<CustomersLocalRepository> local = std::make_shared<CustomersLocalRepository>(*database, clock);
    test::FakeCustomers cloud;
    // Stays last: overrides() takes the members above, and the container must go before the
    // objects it points to.
    ProviderContainer container{overrides()};
};

// Counts add up over the test: one for s1, two with s2, three with the request, four with the
// clock.
TEST_F(CustomersRefresherTest, AShopChangeARequestAndTheClockEachRefreshTheCopy)
{
    cloud.cloud = {Customer{.id = "c1", .name = "Kiri", .balance = 10, .accountEnabled = true}};
    // Listening is what starts the refresher, and the subscription is held to the end of the test
    // to keep it running.
    const ProviderSubscription running = container.listen(customersCacheRefresherProvider, [](const auto&) {});
    EXPECT_EQ(refreshes(), 0);  // no shop yet

    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    ASSERT_TRUE(test::waitUntil([&] { return copyOf("s1").size() == 1; }));
    cloud.cloud.append(Customer{.id = "c2", .name = "Mere"});  // no account: copied all the same
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    ASSERT_TRUE(test::waitUntil([&] { return copyOf("s2").size() == 2; }));
    EXPECT_EQ(copyOf("s1"), QStringList{"Kiri"});  // the other shop's copy stays as it was

    // No wait is needed here: with the fake cloud answering at once, the refresh has begun by the
    // time the request returns.
    requestRefresh();
    EXPECT_EQ(refreshes(), 3);
    clock.advance(CustomersCacheRefresher::period);
    EXPECT_EQ(refreshes(), 4);
}

// The shop is set before listening this time, so listening alone makes the first refresh.
TEST_F(CustomersRefresherTest, NothingRunsWhileInactiveAndTheNextTriggerAfterwardsDoes)
{
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    const ProviderSubscription running = container.listen(customersCacheRefresherProvider, [](const auto&) {});
    ASSERT_EQ(refreshes(), 1);
    // Both a request and a full period pass while inactive, and neither is counted.
    container.read(appIsInactiveProvider.notifier()).set(true);
    requestRefresh();
    clock.advance(CustomersCacheRefresher::period);
    EXPECT_EQ(refreshes(), 1);
    // The count goes from 1 to 2 over this line and the request together, so the triggers missed
    // while inactive are not made up for.
    container.read(appIsInactiveProvider.notifier()).set(false);
    requestRefresh();
    EXPECT_EQ(refreshes(), 2);
}

// Three failed periods of 300 s bring the copy to 900 s old, which still counts as fresh; one
// second more makes it stale.
TEST_F(CustomersRefresherTest, AFailedRefreshKeepsTheCopyWhichGoesStaleUntilOneLands)
{
    cloud.cloud = {Customer{.id = "c1", .name = "Kiri", .accountEnabled = true}};
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    EXPECT_EQ(copy().copyState(), CustomersCopyState::missing);
    const ProviderSubscription running = container.listen(customersCacheRefresherProvider, [](const auto&) {});
    ASSERT_EQ(copyOf("s1").size(), 1);
    EXPECT_EQ(copy().copyState(), CustomersCopyState::fresh);

    // Emptied while offline, so the rows still found below can come only from the device; the
    // deletion shows once a refresh lands.
    cloud.cloud.clear();
    cloud.offline = true;
    for (int i = 0; i < 3; ++i)
        clock.advance(CustomersCacheRefresher::period);
    // One refresh at the start and three failed ones.
    EXPECT_EQ(refreshes(), 4);
    EXPECT_EQ(copyOf("s1").size(), 1);
    EXPECT_EQ(test::runTask(copy().cachedAccountCustomer("c1"))->name, "Kiri");
    EXPECT_EQ(copy().copyState(), CustomersCopyState::fresh);  // 900 s: not past it yet
    clock.advance(1s);
    EXPECT_EQ(copy().copyState(), CustomersCopyState::stale);

    cloud.offline = false;
    requestRefresh();
    // An empty copy that landed is fresh, not missing: the shop simply has no customers.
    EXPECT_EQ(copy().copyState(), CustomersCopyState::fresh);
    EXPECT_TRUE(copyOf("s1").isEmpty());  // deleted on another till
    EXPECT_EQ(test::runTask(copy().cachedAccountCustomer("c1")), std::nullopt);
}

// The refresh begins before the saves and ends after them, so it lands with rows older than what
// the device holds.
TEST_F(CustomersRefresherTest, ACustomerSavedHereIsFoundAtOnceAndARefreshReadBeforeTheSaveKeepsIt)
{
    cloud.cloud = {Customer{.id = "c1", .name = "Kiri", .phone = "021 555"}};
    // The cloud's rows come with their search key, so it is made here; the customers passed to
    // remember() below have none and are found all the same.
    cloud.cloud[0].refreshSarch();
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    test::runTask(copy().refresh());
    ASSERT_EQ(found("kiri"), QStringList{"Kiri"});

    // From here a search waits on a promise in `hanging` until the test fulfils it.
    cloud.searchesHang = true;
    copy().refreshSoon();  // reads the cloud as it was before the saves below
    ASSERT_EQ(cloud.hanging.size(), 1);
    // The flag tells whether the balance given is to be kept. With false the 40 is dropped and c1
    // keeps having none; with true c2 is stored with its 5.
    copy().remember(Customer{.id = "c1", .name = "Kiri Hona", .balance = 40, .phone = "021 555"}, false);
    copy().remember(Customer{.id = "c2", .name = "Mere Tui", .balance = 5}, true);
    // Forgetting a customer the copy never held does no harm.
    copy().forget("c3");
    EXPECT_EQ(found("hona 555"), QStringList{"Kiri Hona"});
    EXPECT_EQ(found("mere"), QStringList{"Mere Tui"});
    cloud.searchesHang = false;
    // The old read lands now, with plain \"Kiri\" and no Mere: neither may undo the saves.
    cloud.hanging.takeFirst()->setValue(true);

    EXPECT_EQ(found("hona"), QStringList{"Kiri Hona"});
    EXPECT_EQ(found("kiri"), QStringList{"Kiri Hona"});
    EXPECT_EQ(copyOf("s1"), (QStringList{"Kiri Hona", "Mere Tui"}));
    const std::optional<CustomersLocalRepository::Copy> stored = local->fetchCopy("s1");
    EXPECT_EQ(stored->customers[0].balance, std::nullopt);  // a profile save leaves the balance as read
    EXPECT_EQ(stored->customers[1].balance, 5);

    // With no refresh under way, a removal takes effect at once in the search and in the stored
    // rows.
    copy().forget("c2");
    EXPECT_TRUE(found("mere").isEmpty());
    EXPECT_EQ(copyOf("s1"), QStringList{"Kiri Hona"});
}

// A till starting over a large stored copy reads it into its search a part each turn of the
// event loop; until the whole copy is in, searches take the road they take without one, and what
// is saved here meanwhile, or a refresh asked for, is neither lost nor overwritten by older rows.
TEST_F(CustomersRefresherTest, AStoredCopyIsReadAPartATurnAndWhatChangesMeanwhileIsKept)
{
    for (int i = 0; i < 1000; ++i) {
        // Ids are padded to four digits, c0000 to c0999, so their text order is their number order
        // and the rows changed below are the last two.
        Customer customer{.id = QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')),
                          .name = QStringLiteral("Customer %1").arg(i),
                          .timestamp = "t"};
        customer.refreshSarch();
        cloud.cloud.append(customer);
    }
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    test::runTask(copy().refresh());
    ASSERT_EQ(copyOf("s1").size(), 1000);

    const auto remote = [this]() -> CustomersRemoteRepository& { return cloud; };
    // A second repository over the same store stands for the restarted till; the first has filled
    // the database.
    CustomersCopyRepository restarted(container, *local, remote);
    EXPECT_EQ(restarted.copyState(), CustomersCopyState::missing);
    // One turn of the event loop is not enough for 1000 rows, so the changes below come in the
    // middle of the read.
    QCoreApplication::processEvents();
    EXPECT_EQ(restarted.copyState(), CustomersCopyState::missing);  // more parts to go
    // Saved here (and so in the cloud) while the copy is read.
    cloud.cloud[999] = Customer{.id = "c0999", .name = "Kiri Hona", .timestamp = "t"};
    cloud.cloud[999].refreshSarch();
    // Removing row 998 moves Kiri Hona from 999 to the end of the list, where last() finds her.
    cloud.cloud.removeAt(998);
    restarted.remember(cloud.cloud.last(), true);
    restarted.forget("c0998");
    const qsizetype refreshesBefore = refreshes();
    cloud.searchesHang = true;
    restarted.refreshSoon();  // waits for the copy before reading the cloud
    // Reading the cloud is put off until the stored rows are in, so the count has not moved.
    EXPECT_EQ(refreshes(), refreshesBefore);

    test::runTask(restarted.loaded());
    EXPECT_EQ(refreshes(), refreshesBefore + 1);
    // The refresh has begun but hangs, so it is the stored copy that makes this fresh.
    EXPECT_EQ(restarted.copyState(), CustomersCopyState::fresh);
    const auto names = [&](const QString& query) {
        QStringList found;
        for (const Customer& customer : restarted.searchCopy(query))
            found.append(customer.name);
        return found;
    };
    const auto holdsTheChanges = [&] {
        EXPECT_EQ(names("kiri hona"), QStringList{"Kiri Hona"});
        EXPECT_TRUE(names("customer 999").isEmpty());
        EXPECT_TRUE(names("customer 998").isEmpty());
        // 1000 rows less the renamed c0999 and the deleted c0998; the store holds 999, as it still
        // counts the renamed one.
        EXPECT_EQ(restarted.searchCopy("customer").size(), 998);   // every row read, none twice
        const QStringList stored = copyOf("s1");
        EXPECT_EQ(stored.size(), 999);
        EXPECT_TRUE(stored.contains("Kiri Hona"));
    };
    holdsTheChanges();  // the older rows read after the changes did not overwrite them
    cloud.searchesHang = false;
    // The late refresh lands with the changed cloud list and must leave the same result.
    cloud.hanging.takeFirst()->setValue(true);
    holdsTheChanges();

    // One that goes while it reads, with a refresh waiting on it, leaves nothing behind.
    auto leaving = std::make_unique<CustomersCopyRepository>(container, *local, remote);
    leaving->refreshSoon();
    // Destroyed with its read unfinished; the turn after it would run anything still queued, and
    // the count shows no cloud read came of it.
    leaving.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes(), refreshesBefore + 1);
}

// A device written by the release before: one record of the account customers alone.
TEST_F(CustomersRefresherTest, TheAccountOnlyRecordServesUntilTheFirstCompleteCopyReplacesIt)
{
    const QJsonObject before{
        {"siteId", "s1"},
        {"customers",
         QJsonArray{
             Customer{.id = "c1", .name = "Kiri", .balance = -20, .accountEnabled = true, .timestamp = "t"}.toMap()}},
        {"cachedAt", "2026-03-01T09:00:00.000"}};
    // Put straight into the main store under the old key, before the copy is first used.
    database->put(mainStore, CustomersLocalRepository::keyPrefix + "s1",
                  QString::fromUtf8(QJsonDocument(before).toJson(QJsonDocument::Compact)));
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    // Missing, because the old record is no complete copy, yet account lookups are answered from
    // it.
    EXPECT_EQ(copy().copyState(), CustomersCopyState::missing);
    EXPECT_EQ(test::runTask(copy().cachedAccountCustomer("c1"))->balance, -20);

    cloud.cloud = {Customer{.id = "c1", .name = "Kiri", .balance = -30, .accountEnabled = true, .timestamp = "t"},
                   Customer{.id = "c2", .name = "Mere", .timestamp = "t"}};
    // The cloud already says -30, so reading -20 after this refresh proves the old record is still
    // what answers.
    cloud.offline = true;
    test::runTask(copy().refresh());
    EXPECT_EQ(test::runTask(copy().cachedAccountCustomer("c1"))->balance, -20);  // kept while the cloud is away
    cloud.offline = false;
    test::runTask(copy().refresh());
    // The old record goes once a complete copy has landed; left there, it could answer with old
    // balances.
    EXPECT_FALSE(database->get(mainStore, CustomersLocalRepository::keyPrefix + "s1").has_value());
    EXPECT_EQ(test::runTask(copy().cachedAccountCustomer("c1"))->balance, -30);
    // Mere is in the copy, but an account lookup passes over customers without an account.
    EXPECT_EQ(test::runTask(copy().cachedAccountCustomer("c2")), std::nullopt);  // no account
    EXPECT_EQ(test::runTask(copy().fetchAccountCustomers()).size(), 1);
}

}  // namespace
