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

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The refresher on a fake clock, over a cloud held in memory and a real local copy.
class CustomersRefresherTest : public ::testing::Test {
protected:
    std::vector<Override> overrides()
    {
        return {clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
                customersLocalRepositoryProvider.overrideWithValue(local),
                customersRemoteRepositoryProvider.overrideWithValue(
                    std::shared_ptr<CustomersRemoteRepository>(&cloud, [](CustomersRemoteRepository*) {}))};
    }
    QList<Customer> copyOf(const QString& site) { return local->fetchAccountCustomers(site); }
    void requestRefresh() { container.read(refreshRequestProvider.notifier()).bump(); }

    test::FakeClock clock;
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    std::shared_ptr<CustomersLocalRepository> local = std::make_shared<CustomersLocalRepository>(*database, clock);
    test::FakeCustomers cloud;
    ProviderContainer container{overrides()};
};

TEST_F(CustomersRefresherTest, AShopChangeARequestAndTheClockEachRefreshTheCopy)
{
    cloud.accounts = {Customer{.id = "c1", .name = "Kiri", .balance = 10, .accountEnabled = true}};
    const ProviderSubscription running = container.listen(customersCacheRefresherProvider, [](const auto&) {});
    EXPECT_EQ(cloud.accountReads, 0);   // no shop yet

    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    ASSERT_TRUE(test::waitUntil([&] { return copyOf("s1").size() == 1; }));
    cloud.accounts.append(Customer{.id = "c2", .name = "Mere", .accountEnabled = true});
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    ASSERT_TRUE(test::waitUntil([&] { return copyOf("s2").size() == 2; }));
    EXPECT_EQ(copyOf("s1").size(), 1);   // the other shop's record stays as it was

    requestRefresh();
    EXPECT_EQ(cloud.accountReads, 3);
    clock.advance(CustomersCacheRefresher::period);
    EXPECT_EQ(cloud.accountReads, 4);
}

TEST_F(CustomersRefresherTest, NothingRunsWhileInactiveAndTheNextTriggerAfterwardsDoes)
{
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    const ProviderSubscription running = container.listen(customersCacheRefresherProvider, [](const auto&) {});
    ASSERT_EQ(cloud.accountReads, 1);
    container.read(appIsInactiveProvider.notifier()).set(true);
    requestRefresh();
    clock.advance(CustomersCacheRefresher::period);
    EXPECT_EQ(cloud.accountReads, 1);
    container.read(appIsInactiveProvider.notifier()).set(false);
    requestRefresh();
    EXPECT_EQ(cloud.accountReads, 2);
}

TEST_F(CustomersRefresherTest, AFailedRefreshKeepsTheCopy)
{
    cloud.accounts = {Customer{.id = "c1", .name = "Kiri", .accountEnabled = true}};
    container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    const ProviderSubscription running = container.listen(customersCacheRefresherProvider, [](const auto&) {});
    ASSERT_EQ(copyOf("s1").size(), 1);
    cloud.accounts.clear();
    cloud.accountReadsFail = true;
    requestRefresh();
    EXPECT_EQ(cloud.accountReads, 2);
    EXPECT_EQ(copyOf("s1").size(), 1);
    EXPECT_EQ(test::runTask(container.read(customersCachedRepositoryProvider).cachedAccountCustomer("c1"))->name, "Kiri");
}

}  // namespace
