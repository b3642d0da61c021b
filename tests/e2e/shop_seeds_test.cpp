// The local stack's shop, seeded into tables of the test's own and read back with the app's
// repositories and sign-in client: what a first sale, a layby and an account need is there, and no
// PIN is stored clear.

#include "dynamo_table.h"
#include "local_cloud.h"
#include "moto_bucket.h"
#include "peers.h"
#include "run_task.h"
#include "shop_seeds.h"

#include "core/session/auth_api_client.h"
#include "features/customers/model/customer_items.h"
#include "features/payments/services/virtual_terminal_service.h"
#include "features/products/data/products_remote_repository.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/data/staff_remote_repository.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Each test gets a new fixture, hence data and audit tables and buckets of its own. The
// repositories read through `table`, while `data.item` reads a stored item by its keys without any
// repository between.
class ShopSeeds : public ::testing::Test {
protected:
    devstack::ShopCloud cloud() const
    {
        return {data.name(), audit.name(), bucket.name(), backups.name(), test::dynamoEndpoint(), test::motoEndpoint()};
    }

    test::TestTable data;
    test::TestTable audit;
    test::MotoBucket bucket;
    test::MotoBucket backups;
    devstack::ShopLogin login;
    std::shared_ptr<DynamoClient> client = test::localDynamoClient(test::dynamoEndpoint());
    // Initialised after `client`, in the order of declaration. The lambda asks `data` for its name
    // at each call, so `data` must stay a member of the same fixture.
    DynamoService table{client, [this] { return data.name(); }};
};

TEST_F(ShopSeeds, TheShopHasWhatAFirstSaleNeeds)
{
    const devstack::SeededShop shop = test::runTask(devstack::seedShop(cloud(), login, "127.0.0.1:9911"));

    const std::optional<Site> site =
        test::runTask(SiteRemoteRepository(table).fetchSite(login.accountId, login.siteId));
    // An assertion that ends the test, since the lines below dereference the optional; the same
    // holds for `paymentApi` further down.
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->name, login.siteName);
    EXPECT_TRUE(site->requireStaffAuth);
    EXPECT_TRUE(site->settings.fastAdd);
    ASSERT_EQ(site->registers.size(), 1);
    EXPECT_EQ(site->registers.first().id, shop.registerId);
    ASSERT_TRUE(site->registers.first().paymentApi.has_value());
    EXPECT_EQ(site->registers.first().paymentApi->providerName(), VirtualTerminalService::name);
    // Without this an empty printer list would pass, as the loop below would check nothing.
    ASSERT_FALSE(site->printers.isEmpty());
    for (const Printer& printer : site->printers) {
        EXPECT_EQ(printer.address, "127.0.0.1:9911");
        EXPECT_TRUE(printer.autoPrint) << printer.name.toStdString();
    }

    // Copied so that the lambda holds the id itself and does not refer back to the fixture's
    // login.
    const QString siteId = login.siteId;
    StaffRemoteRepository staff(DecimalDocumentClient(client), [this] { return data.name(); },
                                [siteId]() -> std::optional<QString> { return siteId; });
    const QList<Staff> members = test::runTask(staff.fetchStaffList());
    ASSERT_EQ(members.size(), 1);
    EXPECT_TRUE(members.first().pinMatches(login.staffPin));
    // Read as stored, past the staff repository: `pinMatches` shows that the PIN works, but only
    // the raw item shows that it is kept as `pinHash` and that no `pin` attribute lies beside it.
    const std::optional<QJsonObject> stored =
        data.item("SITE#" + login.siteId, "STAFF#" + shop.staffId);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->contains("pinHash"));
    EXPECT_FALSE(stored->contains("pin"));

    const std::optional<QJsonObject> regular = data.item("SITE#" + login.siteId, "CUST#" + shop.customer.id);
    ASSERT_TRUE(regular.has_value());
    // The item still has DynamoDB's typed attributes, so it is turned into plain JSON before the
    // customer is read from it.
    const Customer customer = customeritems::customerFromItem(ddbToJson(*regular));
    EXPECT_TRUE(customer.accountEnabled);
    EXPECT_EQ(customer.creditAllowance(), 200);
    EXPECT_FALSE(customer.phone.value_or(QString()).isEmpty()) << "a layby needs a phone";

    ProductsRemoteRepository catalogue(table, Clock::system(), {});
    const QList<Product> products = test::runTask(catalogue.fetchProductsForSite(login.siteId));
    EXPECT_EQ(products.size(), shop.products.size());
    // The equality above would also hold if nothing had been seeded; this asks for at least two
    // products.
    EXPECT_GE(products.size(), 2);
}

// Seeds the shop twice, into two pairs of tables, and compares the ids a till would still hold
// from the first run. The sign-in service is then seeded from the first shop and asked through the
// app's own client.
TEST_F(ShopSeeds, EachRunSeedsTheSameIdsAndTheSignInServiceAnswersForTheRegister)
{
    // Every run of the stack seeds fresh tables; a till keeps its local store between runs.
    test::TestTable nextData;
    test::TestTable nextAudit;
    const devstack::SeededShop first = test::runTask(devstack::seedShop(cloud(), login, "127.0.0.1:9911"));
    // The cloud is spelled out because `cloud()` would name the first run's tables; the buckets
    // are shared by both seeds.
    const devstack::SeededShop again =
        test::runTask(devstack::seedShop({nextData.name(), nextAudit.name(), bucket.name(), backups.name(),
                                          test::dynamoEndpoint(), test::motoEndpoint()},
                                         login, "127.0.0.1:9911"));
    EXPECT_EQ(again.registerId, first.registerId);
    // A till keeps the site it holds unless the cloud's is at least as new: each seed must be
    // newer than the last run's site after the till changed it (opening the register, say).
    DynamoService nextTable{client, [&nextData] { return nextData.name(); }};
    // Both sites are read back from their tables, as the seeding's result is not what a till
    // compares.
    const std::optional<Site> firstSite =
        test::runTask(SiteRemoteRepository(table).fetchSite(login.accountId, login.siteId));
    const std::optional<Site> againSite =
        test::runTask(SiteRemoteRepository(nextTable).fetchSite(login.accountId, login.siteId));
    ASSERT_TRUE(firstSite && againSite);
    // The extra 1 leaves room for one change by the till. If the first seed stored version 5 and
    // the till made it 6, the next seed must be 7 or more.
    EXPECT_GT(againSite->ver, firstSite->ver + 1);
    // Ends the test on unequal sizes, because `at(i)` below needs the index to exist in both
    // lists.
    ASSERT_EQ(again.products.size(), first.products.size());
    for (qsizetype i = 0; i < first.products.size(); ++i)
        EXPECT_EQ(again.products.at(i).id, first.products.at(i).id);

    test::FakeSignInService service;
    devstack::seedSignIn(service, cloud(), login, first);
    AuthApiClient api(service.baseAddress());
    const auto signedIn = test::runTask(api.login(login.email, login.password, true));
    ASSERT_TRUE(signedIn.isOk());
    const AuthApiSession session = signedIn.value().session;
    ASSERT_TRUE(session.settings.has_value());
    // The session itself names the data table, so a client that signs in learns which run's table
    // to use.
    EXPECT_EQ(session.settings->value("dataTable").toString(), data.name());
    // Asks with the session's refresh token for the seeded register. The answer must name the same
    // terminal service as the register's `paymentApi` does in the site, which the test above
    // checks.
    const auto config = test::runTask(api.paymentConfig(session.refreshToken, "get", login.siteId, login.accountId,
                                                        first.registerId, std::nullopt, std::nullopt));
    ASSERT_TRUE(config.isOk());
    EXPECT_EQ(config.value().apiType, VirtualTerminalService::name);
}

}  // namespace
