// A site opened while the sign-in service cannot be reached: the site opens, and its changes wait
// in the queue, neither sent nor counted, until the credentials are scoped to it; then they go
// under the new credentials, once. The same after a restart that restores the site.

#include "fake_sign_in_service.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"
#include "site_cloud.h"
#include "tcp_relay.h"
#include "tests/sync_dynamo/ledger_sync.h"

#include "core/session/auth_providers.h"
#include "core/session/current_user.h"
#include "core/session/site_session.h"
#include "core/sync/sync_wake.h"
#include "features/settings/ui/site_select/site_select_screen.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Wraps a fixture member in a shared_ptr whose deleter does nothing, because the container's
// overrides take shared pointers while the fixture keeps ownership. The lent object must therefore
// outlive each container it was lent to.
template <typename T>
std::shared_ptr<T> lentToSiteSwitch(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// The access key ids the table's transactions were signed with, in the order they went.
QStringList transactionKeys(const QList<QByteArray>& requests)
{
    // The capture runs from "Credential=" to the next slash, so a header holding
    // "Credential=KEY1/20260105/..." gives "KEY1". Requests other than TransactWriteItems are
    // passed over, so plain reads do not count as sends.
    static const QRegularExpression credential(QStringLiteral("Credential=([^/]+)/"));
    QStringList keys;
    for (const QByteArray& request : requests)
        if (request.contains("DynamoDB_20120810.TransactWriteItems"))
            keys << credential.match(QString::fromLatin1(request)).captured(1);
    return keys;
}

// Signs in against a fake service and runs the change queue against a local table, each behind its
// own relay, so a test can cut sign-in while the table stays reachable. What stays in the queue is
// then held for want of credentials, not for want of a line to the table.
class SiteSwitchSync : public testing::Test {
protected:
    void SetUp() override
    {
        sites.seed(test::siteAttributes("account-1", "site-2", "Old Pier Kiosk", "2026-01-05T09:00:00+13:00", 1));
        signIn.addUser(identifier, password);
        const auto outcome = test::runTask(api.login(identifier, password, true));
        ASSERT_TRUE(outcome.isOk());
        test::runTask(provider->seed(outcome.value().session));
        test::runTask(provider->rescopeToSite("site-1"));   // the site this till worked for
        // Later checks compare against this start: the credentials belong to site-1 and oldKey is
        // their access key, so anything signed with oldKey after opening site-2 went out too
        // early.
        ASSERT_EQ(provider->session()->credentials.scopedToSiteId, std::optional<QString>("site-1"));
        oldKey = provider->session()->credentials.accessKeyId;
        cloud.relay.watchRequests([](const QByteArray&) { return false; }, [] { return false; });
    }

    // Builds a fresh container, as a start of the app does. Given a site, it also sets the account
    // and site ids, standing for a session that came back with its site. The container borrows the
    // current provider by raw pointer, so a replaced provider needs another startApp.
    void startApp(std::optional<QString> restoredSite = std::nullopt)
    {
        AppUser user;
        user.id = QStringLiteral("u1");
        user.sites = {UserSite{"site-1", "Harbour Cafe", "account-1"}, UserSite{"site-2", "Old Pier Kiosk", "account-1"}};
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            localEventLogProvider.overrideWithValue(cloud.log),
            currentSiteProvider.overrideWithValue(std::optional<Site>()),
            clockProvider.overrideWith([this](Ref&) { return lentToSiteSwitch<Clock>(&cloud.clock); }),
            authApiClientProvider.overrideWithValue(lentToSiteSwitch(&api)),
            awsCredentialProviderProvider.overrideWithValue(lentToSiteSwitch(provider.get())),
            siteRemoteRepositoryProvider.overrideWithValue(sites.sites),
            appRouterProvider.overrideWithValue(lentToSiteSwitch(&router)),
            currentUserProvider.overrideWith(
                [user](Ref&) -> QCoro::Task<std::optional<AppUser>> { co_return std::optional<AppUser>(user); }),
            currentUserIsAdminProvider.overrideWithValue(false)});
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        if (restoredSite) {
            container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("account-1"));
            container->read(currentSiteIdProvider.notifier()).set(*restoredSite);
        }
        // The name is copied so that the lambda below holds its own string.
        const QString table = cloud.table.name();
        // The ledger's client takes its credentials from the same provider the tests re-scope, and
        // posts through cloud.relay, so the recorded requests show which key signed each
        // transaction.
        coordinator().registerRepository(
            QStringLiteral("ledger"),
            std::make_shared<test::LedgerSync>(
                *cloud.database,
                DynamoService(std::make_shared<DynamoClient>(QStringLiteral("ap-southeast-2"),
                                                             awsClientCredentialsSource(provider.get()),
                                                             cloud.relay.urlFor(cloud.table.endpoint())),
                              [table] { return table; }, cloud.clock, provider.get())));
    }

    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }

    // The queue is woken (a tick, or the line coming back) and drains as far as it can.
    void wakeAndDrain()
    {
        // The fake clock moves first, so a wait of up to a minute measured on it is over when the
        // queue is woken.
        cloud.clock.advance(61s);
        coordinator().wake();
        test::runTask(coordinator().drain(), 30s);
    }

    // Held means four things together: no transaction reached the relay, one event is pending, its
    // retry count is still 0, and the table has no such item. The size is asserted before first(),
    // which must not be called on an empty list.
    void expectHeld(const QString& id)
    {
        EXPECT_TRUE(transactionKeys(cloud.relay.requests()).isEmpty());
        const QList<SyncEvent> pending = cloud.log->getPending();
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(pending.first().data.value("id").toString(), id);
        EXPECT_EQ(pending.first().retryCount, 0);   // waiting is not a failed try
        EXPECT_FALSE(cloud.table.item("SITE#site-2", "LEDGER#" + id));
    }

    // Checks the sending from both ends: the queue is empty and the item is in the table. The
    // change counter at "1" is what shows a single send, since a repeated write of the same item
    // would look the same in the table.
    void expectSentOnceUnderTheNewSite(const QString& id)
    {
        EXPECT_EQ(cloud.log->getPendingCount(), 0);
        EXPECT_EQ(provider->session()->credentials.scopedToSiteId, std::optional<QString>("site-2"));
        const QStringList keys = transactionKeys(cloud.relay.requests());
        // Without this the loop below would pass on an empty list, having compared no key at all.
        ASSERT_FALSE(keys.isEmpty());
        for (const QString& key : keys) {
            EXPECT_NE(key, oldKey);
            EXPECT_EQ(key, provider->session()->credentials.accessKeyId);
        }
        EXPECT_TRUE(cloud.table.item("SITE#site-2", "LEDGER#" + id));
        const std::optional<QJsonObject> counter = cloud.table.item("SITE#site-2", "COUNTER#changes");
        ASSERT_TRUE(counter);
        EXPECT_EQ(counter->value("count").toObject().value("N").toString(), "1");
    }

    QString identifier = QStringLiteral("sam@harbourcafe.nz");
    QString password = QStringLiteral("Kereru-Flat-White-81");
    test::QueueOverCutCloud cloud;
    test::SiteCloud sites;
    test::FakeSignInService signIn{cloud.clock};
    // The API client is pointed at this relay rather than at the service, so cut() and restore()
    // decide whether sign-in can be reached. Members are built in declaration order, and each one
    // here uses those above it.
    test::TcpRelay signInRelay{QStringLiteral("127.0.0.1"), static_cast<quint16>(QUrl(signIn.baseAddress()).port())};
    AuthApiClient api{signInRelay.urlFor(QUrl(signIn.baseAddress())).toString(), 3s};
    // Declared outside the provider so that a second provider can restore the session the first
    // one stored.
    MemorySessionStorage storage;
    std::unique_ptr<AwsCredentialProvider> provider = std::make_unique<AwsCredentialProvider>(api, storage, cloud.clock);
    QString oldKey;
    Router router{appRouteTable(), RedirectFunction{}, notFoundScreen};
    // Declared last, so it is destroyed first, while the clock, API client, provider and router
    // lent to it still exist.
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SiteSwitchSync, OpeningWithTheSignInServiceStoppedGoesHomeAndHoldsTheSiteChangesUntilTheRescope)
{
    startApp();
    signInRelay.cut();
    SiteSelectScreen screen(*container);
    screen.show();
    // The button is looked up anew on each poll, as it may not exist until the list of sites has
    // loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.openButton("site-2") && screen.openButton("site-2")->isVisible(); }, 3000));
    screen.openButton("site-2")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return container->read(currentSiteIdProvider) == std::optional<QString>("site-2"); }, 8000));
    EXPECT_EQ(router.location(), "/");
    // The opening went through without new credentials, and the provider remembers which site they
    // are still owed for.
    EXPECT_EQ(provider->rescopeOwed(), std::optional<QString>("site-2"));

    test::runTask(coordinator().recordChange(QJsonObject{{"id", "sale-1"}}, "ledger", "create"));
    test::runTask(coordinator().drain(), 30s);
    expectHeld("sale-1");
    wakeAndDrain();   // still no sign-in service: tried again, still held
    expectHeld("sale-1");

    signInRelay.restore();
    // Unlike wakeAndDrain, this neither moves the clock nor drains by hand: the wake alone has to
    // bring about the re-scope and the sending, so the test polls for an empty queue.
    container->read(syncWakeProvider).now();   // what the line coming back does
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.log->getPendingCount() == 0; }, 15000));
    expectSentOnceUnderTheNewSite("sale-1");
    EXPECT_FALSE(provider->rescopeOwed());
}

TEST_F(SiteSwitchSync, ARestartThatRestoresTheSiteHoldsItsQueuedChangesUntilTheRescope)
{
    startApp();
    signInRelay.cut();
    test::runTask(provider->rescopeToSite("site-2"));   // opened offline
    container->read(siteSessionProvider).openSite("account-1", "site-2");
    test::runTask(coordinator().recordChange(QJsonObject{{"id", "sale-2"}}, "ledger", "create"));
    test::runTask(coordinator().drain(), 30s);
    expectHeld("sale-2");

    // Closed and started again, still without the sign-in service: the session comes back from
    // the store, start-up asks for the re-scope without waiting, and the queue drains.
    container.reset();
    // The container is dropped before this line because its repository and overrides point at the
    // old provider. The new one starts without a session and gets it from the shared storage.
    provider = std::make_unique<AwsCredentialProvider>(api, storage, cloud.clock);
    test::runTask(provider->restore());
    // Started but not awaited, so the drain below runs while the re-scope may still be under way.
    // It is awaited before the check, which shows that a re-scope that could not reach the service
    // does not release the queue either.
    QCoro::Task<void> startupRescope = provider->rescopeToSite("site-2");
    startApp("site-2");
    test::runTask(coordinator().drain(), 30s);
    test::runTask(std::move(startupRescope), 10s);
    expectHeld("sale-2");

    signInRelay.restore();
    wakeAndDrain();
    expectSentOnceUnderTheNewSite("sale-2");
}

// Only an opening that asked for a re-scope holds the queue: an operator's asks for none.
TEST_F(SiteSwitchSync, WithoutAnOwedRescopeTheQueueSendsAtOnce)
{
    // The site is current but rescopeToSite("site-2") is not called, so the credentials stay
    // scoped to site-1 and nothing is owed. The sale goes out even though sign-in is cut straight
    // afterwards.
    startApp("site-2");
    signInRelay.cut();
    test::runTask(coordinator().recordChange(QJsonObject{{"id", "sale-3"}}, "ledger", "create"));
    test::runTask(coordinator().drain(), 30s);
    EXPECT_EQ(cloud.log->getPendingCount(), 0);
    EXPECT_TRUE(cloud.table.item("SITE#site-2", "LEDGER#sale-3"));
}

}  // namespace
