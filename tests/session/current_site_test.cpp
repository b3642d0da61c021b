/*
 * Checks the stream that supplies the current site: it gives the cached copy first, fetches the
 * cloud's, and repeats the fetch as the test's clock is advanced. Values that reach the listener
 * are collected in `given`, and the cached copy is checked beside them. Some tests read a real
 * table in DynamoDB Local through a relay that can be cut or made to answer wrongly; the others
 * use HeldSites, whose fetches end when the test answers them, to fix the order of events. Stored
 * ids and cached copies have to be in place before open(), which starts the stream at once.
 */
#include "dynamo_table.h"
#include "local_cloud.h"
#include "run_task.h"
#include "session_fixture.h"
#include "signed_in_session.h"
#include "http_relay.h"
#include "tcp_relay.h"

#include "core/session/app_inactive_service.h"
#include "core/session/auth_providers.h"
#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "base/di/provider_container.h"
#include "features/settings/data/site_remote_repository.h"
#include "utils/dynamo_service.h"
#include "utils/logging_providers.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

using SiteValue = std::optional<Site>;

// A record in DynamoDB's typed JSON, where a number travels as text: version 12 becomes {"N":
// "12"}. The keys are fixed to a1 and s1, so each seeding replaces the same record.
QJsonObject siteItem(qint64 ver, const QString& name)
{
    return {{"pk", QJsonObject{{"S", "ACCOUNT#a1"}}},
            {"sk", QJsonObject{{"S", "SITE#s1"}}},
            {"name", QJsonObject{{"S", name}}},
            {"created", QJsonObject{{"S", "2026-01-05T08:00:00"}}},
            {"ver", QJsonObject{{"N", QString::number(ver)}}},
            {"pickStaff", QJsonObject{{"BOOL", true}}},
            {"primaryFeature", QJsonObject{{"S", "pos"}}},
            // Kept although this build reads nothing of it.
            {"settings", QJsonObject{{"M", QJsonObject{{"taxLabel", QJsonObject{{"S", "VAT"}}}}}}}};
}

class HeldSites;

// A signed-in device whose site reads go to DynamoDB Local through a relay the test can cut.
class CurrentSiteTest : public ::testing::Test {
protected:
    ~CurrentSiteTest() override;

    void seed(const QJsonObject& item) { test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", item}}, key()); }
    QString key() const { return session.provider.session()->credentials.accessKeyId; }

    // The test's table behind `endpoint` (the relay when empty), reporting to `reporter` and
    // renewing through the session on expired credentials, as the application's does.
    std::unique_ptr<DynamoService> localTable(const QString& accessKey, ConnectivityReporter reporter, QUrl endpoint = {})
    {
        // With no endpoint given, calls go through the relay, so relay.cut() reaches them.
        if (endpoint.isEmpty())
            endpoint = relay.urlFor(table.endpoint());
        return std::make_unique<DynamoService>(test::localDynamoClient(endpoint, accessKey, std::move(reporter)),
                                               [this] { return table.name(); }, session.clock, &session.provider);
    }

    // Site reads by the application's repository over the test's table.
    void openCloud(QUrl endpoint = {})
    {
        // Built by a factory because the service needs the container's own connectivity reporter,
        // which can be read only once the container exists.
        open(dynamoServiceProvider.overrideWith([this, endpoint](Ref& ref) {
            return localTable(key(), ref.read(connectivityReporterProvider), endpoint);
        }));
    }
    void open(std::shared_ptr<HeldSites> sites);

    void open(Override sites)
    {
        // The clock is the session's, so a refresh falls due when a test calls advance() and not
        // by waiting.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&session.clock))),
            debugLoggerProvider.overrideWithValue(test::lent(&device.logger)),
            devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)),
            sessionPersistenceServiceProvider.overrideWithValue(test::lent(&device.persistence)),
            awsCredentialProviderProvider.overrideWithValue(test::lent(&session.provider)),
            std::move(sites),
        });
        container->read(sessionBookkeepingProvider);
        // Loading and error states are passed over, so given.size() counts values alone. The
        // subscription is a member because the stream must stay listened to after open() returns.
        subscription = container->listen(currentSiteStreamProvider, [this](const AsyncValue<SiteValue>& next) {
            if (next.hasValue())
                given.push_back(next.value());
        });
        // A value given before the first suspension is the stream's first value, told to nobody.
        if (const SiteValue* first = container->read(currentSiteStreamProvider).valueOrNull())
            given.push_back(*first);
    }

    bool online() const { return container->read(isOnlineProvider); }
    CurrentSiteCache& cache() const { return container->read(currentSiteCacheProvider); }
    // Empty both when nothing was given and when the last value was no site; tests that must tell
    // these apart look at `given`.
    std::optional<qint64> givenVersion() const
    {
        return given.empty() || !given.back() ? std::nullopt : std::optional<qint64>(given.back()->ver);
    }

    // The order of these members matters: the device takes the session's clock, the table its
    // access key, and the relay the table's address. Destruction runs backwards, so the
    // subscription ends before the container, and the container before what it borrows.
    test::SignedInSession session;
    // Signed in before the table is made: DynamoDB Local keeps one database per access key.
    bool signedIn = (session.signIn(), true);
    test::SessionDevice device{&session.clock};
    test::TestTable table{key()};
    test::TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
    std::vector<SiteValue> given;
    std::shared_ptr<HeldSites> heldSites;
};

TEST_F(CurrentSiteTest, AnOlderCloudCopyNeverReplacesTheCachedOneAndANewerOneDoes)
{
    seed(siteItem(11, QStringLiteral("Harbour Cafe")));
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveSiteId(QStringLiteral("s1"));
    Site cached = SiteRemoteRepository::fromDdb(siteItem(12, QStringLiteral("Harbour Cafe (saved here)")));
    device.preferences.setString(CurrentSiteCache::key, SiteRemoteRepository::encodeSiteDoc(cached));

    openCloud();
    ASSERT_EQ(given.size(), 1u);   // the cached copy, before any network call
    EXPECT_EQ(givenVersion(), 12);
    // An ignored copy gives the listener nothing, so the log is the sign that the fetch has
    // finished.
    ASSERT_TRUE(test::waitUntil([&] { return device.logged(QStringLiteral("Ignored an older copy")).has_value(); }));
    const auto ignored = device.logged(QStringLiteral("Ignored an older copy"));
    EXPECT_EQ(ignored->data, (QJsonObject{{"fetched", 11}, {"held", 12}}));
    EXPECT_EQ(given.size(), 1u);
    EXPECT_EQ(cache().read(QStringLiteral("s1"))->ver, 12);

    seed(siteItem(13, QStringLiteral("Harbour Cafe")));
    session.clock.advance(299s);
    // The condition can never hold, so this just lets 200 ms pass for an early refresh to show
    // itself.
    test::waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(given.size(), 1u);   // nothing before the 300 s
    // 299 s and 1 s make up the 300 s between refreshes, so the fetch is due exactly now, and
    // version 13 beats the held 12.
    session.clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return givenVersion() == 13; }));
    const Site refreshed = *cache().read(QStringLiteral("s1"));
    EXPECT_EQ(refreshed.ver, 13);
    EXPECT_TRUE(refreshed.pickStaff);
    // What the record holds beyond the fields read here survives in the cached copy.
    EXPECT_EQ(refreshed.settings.taxLabel, "VAT");
    const auto taxLabelOf = [](const QJsonObject& item) {
        return item.value("settings").toObject().value("M").toObject().value("taxLabel");
    };
    EXPECT_EQ(taxLabelOf(SiteRemoteRepository::toDdb(refreshed)), taxLabelOf(siteItem(13, {})));
}

TEST_F(CurrentSiteTest, ASiteMissingAtItsFirstCompletedFetchClearsTheSiteAndItsCache)
{
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveSiteId(QStringLiteral("s1"));
    Site other = SiteRemoteRepository::fromDdb(siteItem(3, QStringLiteral("Elsewhere")));
    other.id = QStringLiteral("s9");
    // One key holds the cached site whatever its id, so a copy of s9 can be lying there when s1 is
    // opened.
    device.preferences.setString(CurrentSiteCache::key, SiteRemoteRepository::encodeSiteDoc(other));

    // Cut before opening, so that the first fetch fails: an attempt with no answer must not count
    // as the site being missing.
    relay.cut();
    openCloud();
    EXPECT_TRUE(given.empty());   // another site's copy is no copy
    ASSERT_TRUE(test::waitUntil([&] { return !online(); }));
    EXPECT_TRUE(device.logged(QStringLiteral("Initial fetch failed")));
    EXPECT_EQ(container->read(currentSiteIdProvider), QStringLiteral("s1"));

    relay.restore();
    session.clock.advance(10s);   // no copy held: tried again after 10 s
    // The table was never seeded, so the first fetch to get through finds no record, and only that
    // clears the site id.
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(currentSiteIdProvider).has_value(); }));
    EXPECT_TRUE(online());
    EXPECT_TRUE(device.logged(QStringLiteral("Site not found")));
    EXPECT_FALSE(device.preferences.contains(CurrentSiteCache::key));
    EXPECT_FALSE(device.persistence.getSiteId().has_value());
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(given.back(), std::nullopt);
}

TEST_F(CurrentSiteTest, CuttingTheNetworkGoesOfflineAndARefusalOfTheServiceIsStillOnline)
{
    seed(siteItem(1, QStringLiteral("Harbour Cafe")));
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveSiteId(QStringLiteral("s1"));
    openCloud();
    ASSERT_TRUE(test::waitUntil([&] { return givenVersion() == 1; }));
    EXPECT_TRUE(online());

    relay.cut();
    session.clock.advance(300s);
    ASSERT_TRUE(test::waitUntil([&] { return !online(); }));
    EXPECT_TRUE(device.logged(QStringLiteral("Periodic refresh failed")));
    EXPECT_EQ(givenVersion(), 1);   // a failed fetch never takes the site away

    relay.restore();
    session.clock.advance(300s);
    ASSERT_TRUE(test::waitUntil([&] { return online(); }));

    // A key the service refuses: its refusal proves the network works.
    relay.cut();
    // Offline is reported by hand and the clock stands still, so no periodic refresh can bring the
    // state back online before the refused call does.
    container->read(connectivityServiceProvider.notifier()).reportFailure();
    ASSERT_FALSE(online());
    relay.restore();
    bool refused = false;
    // Any other failure leaves refused false and is reported by the check below instead of ending
    // the test.
    try {
        const auto refusing = localTable(QStringLiteral("not-a-key"), container->read(connectivityReporterProvider));
        test::runTask(SiteRemoteRepository(*refusing).fetchSite(QStringLiteral("a1"), QStringLiteral("s1")));
    } catch (const DynamoException& failure) {
        refused = failure.type() == QLatin1String("UnrecognizedClientException");
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(online());
}

TEST_F(CurrentSiteTest, APageAnsweringInTheTablesPlaceIsAnOutageAndKeepsTheSite)
{
    seed(siteItem(1, QStringLiteral("Harbour Cafe")));
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveSiteId(QStringLiteral("s1"));
    test::HttpRelay hotspot(table.endpoint());
    hotspot.answerWith([](const test::RecordedRequest&) -> std::optional<test::HttpRelay::Answer> {
        // Status 200 with a web page: judged by its status this would pass for an answer, and an
        // answer without a site would clear s1.
        return test::HttpRelay::Answer{.status = 200,
                                       .body = "<html><body>Sign in to Harbour WiFi</body></html>",
                                       .contentType = "text/html",
                                       .forwardFirst = false};
    });
    openCloud(hotspot.url());
    ASSERT_TRUE(test::waitUntil([&] { return device.logged(QStringLiteral("Initial fetch failed")).has_value(); }));
    EXPECT_FALSE(online());
    EXPECT_EQ(container->read(currentSiteIdProvider), QStringLiteral("s1"));
    EXPECT_EQ(device.persistence.getSiteId(), QStringLiteral("s1"));
    EXPECT_FALSE(device.logged(QStringLiteral("Site not found")));
    EXPECT_TRUE(given.empty());

    hotspot.answerWith({});   // signed in to the hotspot: the table answers again
    // No copy has been received yet, so the retry is due after 10 s and not after 300 s.
    session.clock.advance(10s);
    ASSERT_TRUE(test::waitUntil([&] { return givenVersion() == 1; }));
    EXPECT_TRUE(online());
}

// The table of a double that answers every fetch itself.
DynamoService& unreadTable()
{
    static DynamoService table(nullptr, {});
    return table;
}

// Fetches that finish only when the test says so.
class HeldSites : public SiteRemoteRepository {
public:
    HeldSites() : SiteRemoteRepository(unreadTable()) {}

    // One call of fetchSite(). Each gets its own answer through the default initialiser, which
    // push_back({siteId}) relies on.
    struct Fetch {
        QString siteId;
        std::shared_ptr<SharedResult<SiteValue>> answer = std::make_shared<SharedResult<SiteValue>>();
    };

    QCoro::Task<SiteValue> fetchSite(QString, QString siteId) const override
    {
        fetches.push_back({siteId});
        // The pointer is copied before the wait: further fetches may grow the vector meanwhile,
        // and a reference into it would no longer be valid.
        const auto answer = fetches.back().answer;
        co_return co_await *answer;
    }

    // A fetch still held when the test ends is failed while its run can still end: left waiting,
    // its frame and the answer it holds would keep each other for ever.
    void failWhatIsHeld()
    {
        for (const Fetch& fetch : fetches)
            if (!fetch.answer->isDone())
                fetch.answer->setError(std::make_exception_ptr(std::runtime_error("the test ended")));
    }

    // In order of the calls, so fetches[0] is the first run's. Mutable because fetchSite() is
    // const.
    mutable std::vector<Fetch> fetches;
};

void CurrentSiteTest::open(std::shared_ptr<HeldSites> sites)
{
    heldSites = sites;
    open(siteRemoteRepositoryProvider.overrideWithValue(std::move(sites)));
}

// Runs while the members, the container among them, still exist, so the failed fetches can resume
// their waiting runs. heldSites is null in the tests that use the table.
CurrentSiteTest::~CurrentSiteTest()
{
    if (heldSites)
        heldSites->failWhatIsHeld();
}

// siteItem() yields s1 every time, so the id is replaced after decoding: namedSite("s2", 4) is s2
// at version 4, named Site s2.
Site namedSite(const QString& id, qint64 ver)
{
    Site site = SiteRemoteRepository::fromDdb(siteItem(ver, QStringLiteral("Site ") + id));
    site.id = id;
    return site;
}

TEST_F(CurrentSiteTest, ALateAnswerForTheSiteThatWasLeftChangesNothing)
{
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveSiteId(QStringLiteral("s1"));
    auto held = std::make_shared<HeldSites>();
    open(held);
    ASSERT_EQ(held->fetches.size(), 1u);

    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    ASSERT_EQ(held->fetches.size(), 2u);
    EXPECT_EQ(held->fetches[1].siteId, QStringLiteral("s2"));

    // The first run's site is gone from the cloud, and it hears so only now.
    held->fetches[0].answer->setValue(std::nullopt);
    // For a run still current, this answer would have cleared the site id and logged Site not
    // found.
    EXPECT_EQ(container->read(currentSiteIdProvider), QStringLiteral("s2"));
    EXPECT_TRUE(given.empty());
    EXPECT_FALSE(device.logged(QStringLiteral("Site not found")));

    held->fetches[1].answer->setValue(namedSite(QStringLiteral("s2"), 4));
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0]->id, QStringLiteral("s2"));
    EXPECT_EQ(cache().read(QStringLiteral("s2"))->ver, 4);

    // And a late copy of s1 neither shows nor overwrites the cached s2.
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    ASSERT_EQ(held->fetches.size(), 4u);
    // Version 9 is above the cached 4, so it is the abandoned run and not the version check that
    // keeps this copy out.
    held->fetches[2].answer->setValue(namedSite(QStringLiteral("s1"), 9));
    EXPECT_EQ(given.back()->id, QStringLiteral("s2"));
    EXPECT_TRUE(cache().read(QStringLiteral("s2")).has_value());
    EXPECT_FALSE(cache().read(QStringLiteral("s1")).has_value());
}

TEST_F(CurrentSiteTest, ASiteLeftDuringItsRefreshPauseStopsWaitingAtOnce)
{
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveSiteId(QStringLiteral("s1"));
    auto held = std::make_shared<HeldSites>();
    open(held);
    held->fetches[0].answer->setValue(namedSite(QStringLiteral("s1"), 3));
    // The answered run now waits for its next refresh. Counted relative to this, the check does
    // not depend on what other timers the clock holds.
    const int whilePausing = session.clock.pendingTimers();

    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));
    ASSERT_EQ(held->fetches.size(), 2u);
    // The pause of s1 is gone and s2, still waiting for its fetch, has not begun one; a pause left
    // running would keep the count unchanged.
    EXPECT_EQ(session.clock.pendingTimers(), whilePausing - 1);
}

TEST_F(CurrentSiteTest, WhileInactiveOneFetchFollowsTheCachedCopyAndNoneAfterIt)
{
    device.persistence.saveAccountId(QStringLiteral("a1"));
    device.persistence.saveSiteId(QStringLiteral("s1"));
    device.preferences.setString(CurrentSiteCache::key,
                                 SiteRemoteRepository::encodeSiteDoc(namedSite(QStringLiteral("s1"), 2)));
    auto held = std::make_shared<HeldSites>();
    open(held);
    ASSERT_EQ(held->fetches.size(), 1u);

    container->read(appIsInactiveProvider.notifier()).set(true);
    // Going inactive starts a new run with a fetch of its own, while the cached version 2 stays
    // the last value given.
    ASSERT_EQ(held->fetches.size(), 2u);
    EXPECT_EQ(givenVersion(), 2);
    held->fetches[1].answer->setValue(namedSite(QStringLiteral("s1"), 3));
    EXPECT_EQ(givenVersion(), 3);
    EXPECT_EQ(cache().read(QStringLiteral("s1"))->ver, 3);

    // Three refresh periods of 300 s pass with no further fetch, because an inactive run makes
    // just the one.
    session.clock.advance(900s);
    EXPECT_EQ(held->fetches.size(), 2u);
    held->fetches[0].answer->setValue(namedSite(QStringLiteral("s1"), 1));   // the active run's, too late
    EXPECT_EQ(givenVersion(), 3);

    container->read(appIsInactiveProvider.notifier()).set(false);
    EXPECT_EQ(held->fetches.size(), 3u);
}

}  // namespace
