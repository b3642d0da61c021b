// The local stack's reports: the shop's paid sale, in tables of the test's own, reaches the
// Summary and Revenue screens through the stack's reporting service on PostgreSQL, signed by the
// owner's session as scripts/run serves it.

#include "dynamo_table.h"
#include "local_cloud.h"
#include "moto_bucket.h"
#include "peers.h"
#include "run_task.h"
#include "shop_reporting.h"
#include "shop_seeds.h"

#include "base/clock_provider.h"
#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/secure_session_storage.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/ui/reports/month_reports_page.h"
#include "features/settings/ui/reports/report_load_error.h"
#include "features/settings/ui/reports/summary_page.h"
#include "utils/dynamo_service.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Follows one cash payment from the data table to the screens: seed the shop, store the paid sale,
// refresh the reporting service, sign in as the owner, then open both report pages on one
// container.
TEST(ShopReports, APaidSaleShowsOnTheSummaryAndRevenueScreens)
{
    test::TestTable data;
    test::TestTable audit;
    test::MotoBucket bucket;
    test::MotoBucket backups;
    const devstack::ShopLogin login;
    const devstack::ShopCloud cloud{data.name(),    audit.name(),           bucket.name(),
                                    backups.name(), test::dynamoEndpoint(), test::motoEndpoint()};
    test::FakeSignInService signIn;
    // Declared after `signIn`, which it is given, so it is destroyed first and the sign-in service
    // outlives it.
    devstack::ShopReporting reporting(cloud, login.accountId, signIn);
    const devstack::SeededShop shop =
        test::runTask(devstack::seedShop(cloud, login, QStringLiteral("127.0.0.1:9911")), std::chrono::seconds(60));
    // Needs the ids the seeding returned and the address of the running reporting service, so it
    // comes after both.
    devstack::seedSignIn(signIn, cloud, login, shop, reporting.address());

    // One sale rung up and paid in cash at the till, as the cart service stores it.
    DynamoService table(test::localDynamoClient(test::dynamoEndpoint()), [&data] { return data.name(); });
    Cart sale = Cart::make();
    CartItem line;
    line.id = QStringLiteral("l1");
    line.productId = shop.products.first().id;
    line.name = shop.products.first().name;
    line.price = 9.0;
    line.quantity = 2;
    sale.addItem(line);
    // The 9.00 paid here, in cash, is the figure the Revenue screen must show under Cash at the
    // end.
    CartPayment cash = CartPayment::make(9.0, PaymentType::cash);
    cash.registerId = shop.registerId;
    sale.addPayment(cash);
    test::runTask(table.upsertItem(CartsRemoteRepository::staticToDdb(sale, login.siteId)));
    // Comes after the upsert: the sale has to be in the table before the reports are refreshed.
    test::runTask(reporting.refresh());

    AuthApiClient api(signIn.baseAddress());
    MemorySessionStorage storage;
    AwsCredentialProvider credentials(api, storage, Clock::system());
    const auto signedIn = test::runTask(api.login(login.email, login.password, true));
    ASSERT_TRUE(signedIn.isOk());
    // Hands the owner's session straight to the credential provider, in place of the app's sign-in
    // screens; the container below shares this provider.
    test::runTask(credentials.seed(signedIn.value().session));
    const std::optional<Site> site =
        test::runTask(SiteRemoteRepository(table).fetchSite(login.accountId, login.siteId));
    ASSERT_TRUE(site);
    // The credential provider is a local, so the shared pointer gets a deleter that does nothing.
    // It is declared before the container and therefore outlives it.
    ProviderContainer container({
        awsCredentialProviderProvider.overrideWithValue(
            std::shared_ptr<AwsCredentialProvider>(&credentials, [](AwsCredentialProvider*) {})),
        currentSiteProvider.overrideWithValue(site),
    });
    container.read(currentSiteIdProvider.notifier()).set(login.siteId);

    // Declared after the container: the window is destroyed first and takes its child pages with
    // it while the container they were given still exists.
    QWidget window;
    window.resize(1000, 800);
    auto* summary = new SummaryPage(container, &window);
    summary->resize(1000, 800);
    window.show();
    // Waits for loading to end, not for the summary itself, so a failed load stops at the next
    // assertion with its error text instead of running out the 30 seconds.
    ASSERT_TRUE(
        test::waitUntil([&] { return summary->shows() != SummaryPage::Shows::loading; }, std::chrono::seconds(30)));
    ASSERT_EQ(summary->shows(), SummaryPage::Shows::summary)
        << (summary->loadError() ? summary->loadError()->text().toStdString() : std::string());
    EXPECT_TRUE(summary->texts().contains(line.name.value())) << summary->texts().join("|").toStdString();
    EXPECT_TRUE(summary->pdfButton()->isEnabled());
    EXPECT_TRUE(summary->csvButton()->isEnabled());

    auto* revenue = new MonthReportsPage(container, &window);
    // A child added to a window already on screen stays hidden until it is shown itself; the
    // summary page was there before `window.show()`.
    revenue->show();
    ASSERT_TRUE(test::waitUntil([&] { return revenue->shows() != MonthReportsPage::Shows::loading; },
                                std::chrono::seconds(30)));
    ASSERT_EQ(revenue->shows(), MonthReportsPage::Shows::series);
    EXPECT_EQ(revenue->cards().value("Cash").value(0), "$9.00");
}

}  // namespace
