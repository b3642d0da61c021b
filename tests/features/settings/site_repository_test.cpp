/*
 * Runs the real site repository against DynamoDB Local and checks both what it returns and which
 * failure it raises. Tests seed records as raw attributes, call the repository through `runTask`,
 * which hands back a coroutine's result, and read the stored copy from the same `SiteCloud`. Reads
 * and versioned writes go to the repository directly. Lookups by site id go through a
 * `ProviderContainer`, where a failure arrives as an error value that has to be rethrown before
 * its type and words can be checked.
 */
#include "features/settings/site_cloud.h"
#include "run_task.h"

#include "base/di/provider_container.h"
#include "utils/dynamo_client.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

class SiteRepositoryTest : public ::testing::Test {
protected:
    test::SiteCloud cloud;
    // Bound to `cloud`, so it must stay declared after it: members are initialised in the order
    // they are declared.
    SiteRemoteRepository& sites = *cloud.sites;
};

TEST_F(SiteRepositoryTest, ReadsByKeyAndByAccountInNameOrder)
{
    // The names tell the orders apart: by plain character codes, and by site id, "Cafe" would come
    // before "bakery". Expecting "bakery" first asks for name order that ignores case.
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 3));
    cloud.seed(test::siteAttributes("a1", "s2", "bakery", "2026-01-06T08:00:00", 1));
    cloud.seed(test::siteAttributes("a2", "s3", "Elsewhere", "2026-01-07T08:00:00", 1));

    const std::optional<Site> site = test::runTask(sites.fetchSite("a1", "s1"));
    ASSERT_TRUE(site);
    EXPECT_EQ(site->name, "Cafe");
    EXPECT_EQ(site->ver, 3);
    EXPECT_EQ(test::runTask(sites.fetchSite("a1", "nope")), std::nullopt);

    const QList<Site> account = test::runTask(sites.fetchSitesForAccount("a1"));
    ASSERT_EQ(account.size(), 2);
    EXPECT_EQ(account[0].name, "bakery");
    EXPECT_EQ(account[1].name, "Cafe");
    EXPECT_TRUE(test::runTask(sites.fetchSitesForAccount("a9")).isEmpty());

    const QList<Site> all = test::runTask(sites.fetchAllSites());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id, "s3");   // newest first
    EXPECT_EQ(all[2].id, "s1");
}

TEST_F(SiteRepositoryTest, TheVersionedWriteRefusesASecondWriterFromTheSameVersion)
{
    cloud.seed(test::siteAttributes("a1", "s1", "Cafe", "2026-01-05T08:00:00", 4));
    Site first = *test::runTask(sites.fetchSite("a1", "s1"));
    Site second = first;
    first.name = "Harbour Cafe";
    second.name = "Other name";

    const Site saved = test::runTask(sites.upsertSite(first));
    EXPECT_EQ(saved.ver, 5);
    EXPECT_EQ(cloud.stored("a1", "s1")->ver, 5);   // "ver" reads back: written as plain digits
    EXPECT_THROW(test::runTask(sites.upsertSite(second)), SiteChangedException);
    const Site stored = *cloud.stored("a1", "s1");
    EXPECT_EQ(stored.name, "Harbour Cafe");
    EXPECT_EQ(stored.ver, 5);
    // The refusal stored nothing, so `second` is still a version behind and fails the same way
    // again; this time its words are read.
    try {
        test::runTask(sites.upsertSite(second));
    } catch (const SiteChangedException& failure) {
        EXPECT_EQ(failure.userMessage(), "The shop settings were changed on another device at the same time. Try again.");
    }
}

TEST_F(SiteRepositoryTest, ANewSiteIsCreatedOnceFromVersionZero)
{
    Site fresh = SiteRemoteRepository::fromDdb(test::siteAttributes("a1", "s9", "New", "2026-03-01T09:00:00", 0));
    EXPECT_EQ(test::runTask(sites.upsertSite(fresh)).ver, 1);
    EXPECT_EQ(cloud.stored("a1", "s9")->ver, 1);
    // `fresh` itself still says 0 while the record is at 1, so a repeated create is refused
    // instead of overwriting the first.
    EXPECT_THROW(test::runTask(sites.upsertSite(fresh)), SiteChangedException);
}

TEST_F(SiteRepositoryTest, SiteByIdWithoutAnAccountFindsTheOldestSiteOnALaterPage)
{
    // DynamoDB Local pages at 1 MB: five items of 390 kB need more than one page.
    const QString ballast(390 * 1000, QLatin1Char('x'));
    // Days count upwards, so s1 is the oldest and comes last in a listing that runs newest first.
    // Five items make 1.95 MB, well past the first page, while one item stays under DynamoDB's
    // limit of 400 kB.
    for (int day = 1; day <= 5; ++day) {
        QJsonObject item = test::siteAttributes("a" + QString::number(day), "s" + QString::number(day), "Site",
                                                QStringLiteral("2026-01-0%1T08:00:00").arg(day), 1);
        item.insert("notes", QJsonObject{{"S", ballast}});
        cloud.seed(item);
    }
    ProviderContainer container({siteRemoteRepositoryProvider.overrideWithValue(cloud.sites)});
    const auto result = container.listen(siteByIdFutureProvider(SiteLookup{"s1", ""}), [](const auto&) {});
    // Waiting for loading to end, not for a value, lets a failed lookup stop the wait too and show
    // at the assertion below.
    ASSERT_TRUE(test::waitUntil([&] { return !container.read(siteByIdFutureProvider(SiteLookup{"s1", ""})).isLoading(); }));
    const AsyncValue<Site>& found = container.read(siteByIdFutureProvider(SiteLookup{"s1", ""}));
    ASSERT_TRUE(found.hasValue());
    EXPECT_EQ(found.value().accountId, "a1");
    EXPECT_GT(cloud.requestsOf("Query"), 1);

    const auto missing = container.listen(siteByIdFutureProvider(SiteLookup{"s7", ""}), [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return !container.read(siteByIdFutureProvider(SiteLookup{"s7", ""})).isLoading(); }));
    const AsyncValue<Site>& none = container.read(siteByIdFutureProvider(SiteLookup{"s7", ""}));
    ASSERT_TRUE(none.hasError());
    try {
        std::rethrow_exception(none.error());
    } catch (const SiteNotFoundException& failure) {
        EXPECT_EQ(failure.userMessage(), "Site not found: s7");
    }
}

// Every listing refused as the operator's listing is when the credentials do not allow it.
class RefusedListing : public SiteRemoteRepository {
public:
    using SiteRemoteRepository::SiteRemoteRepository;
    // The `co_return` after the throw is never reached, but it makes this a coroutine: the
    // exception travels inside the task and comes out where the task is awaited, not at the call.
    QCoro::Task<QList<Site>> fetchAllSites(AllSitesQuery) const override
    {
        throw DynamoException("AccessDeniedException", "not authorized to perform: dynamodb:Query", 400);
        co_return QList<Site>{};
    }
};

TEST_F(SiteRepositoryTest, AnAccessDeniedListingIsSaidInTheOperatorsWords)
{
    ProviderContainer container({siteRemoteRepositoryProvider.overrideWithValue(
        std::shared_ptr<SiteRemoteRepository>(std::make_shared<RefusedListing>(cloud.service)))});
    const auto kept = container.listen(siteByIdFutureProvider(SiteLookup{"s1", ""}), [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container.read(siteByIdFutureProvider(SiteLookup{"s1", ""})).hasError(); }));
    try {
        std::rethrow_exception(container.read(siteByIdFutureProvider(SiteLookup{"s1", ""})).error());
    } catch (const AppException& failure) {
        // The provider puts its own words in place of the service's text. An exception that is not
        // an `AppException` would pass this catch and fail the test.
        EXPECT_EQ(failure.userMessage(), "Access denied to query all sites. This feature requires admin permissions.");
    }
}

}  // namespace
