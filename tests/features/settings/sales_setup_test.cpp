// The sales setup hub over the site in DynamoDB Local: the "Selling" tiles follow the print
// setup, each order-speed switch stores its field and says so, a refused write says why, and
// pictures in both looks and widths.

#include "features/settings/site_cloud.h"
#include "run_task.h"
#include "screen_check.h"
#include "session/session_fixture.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/setup_tile.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/print/services/print_setup_providers.h"
#include "features/settings/ui/sales_setup_screen.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

using namespace brelvo;

namespace sales_setup_test_cases {

class SalesSetupPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        Site site;
        site.accountId = "a1";
        site.id = "s1";
        site.name = "Harbour Cafe";
        site.created = "2026-01-05T08:00:00";
        site.ver = 1;
        cloud.seed(SiteRemoteRepository::toDdb(site));
    }
    void TearDown() override
    {
        page.reset();
        container.reset();
    }
    void start()
    {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&cloud.clock))),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)),
            currentSiteStreamProvider.overrideWith([this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                sink.add(cloud.stored("a1", "s1"));
                co_return;
            }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return cloud.stored("a1", "s1"); }),
            printSetupMovedProvider.overrideWith([this](Ref&) -> QCoro::Task<bool> { co_return printSetupInUse; }),
        });
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        siteKept = container->listen(currentSiteProvider, [](const auto&) {});
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
        page = std::make_unique<SalesSetupScreen>(*container);
        page->resize(1000, 900);
        page->show();
        ASSERT_TRUE(test::waitUntil([&] { return page->orderSwitch("fast-add")->isVisible(); }));
    }
    QString snack() const
    {
        for (SnackBar* bar : page->window()->findChildren<SnackBar*>())
            if (bar->isVisible())
                return bar->text();
        return {};
    }
    QString subtitle(const char* key) const { return page->findChild<QLabel*>(QStringLiteral("%1-subtitle").arg(key))->text(); }

    test::SiteCloud cloud;
    test::SessionDevice device{&cloud.clock};
    bool printSetupInUse = false;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription siteKept;
    std::unique_ptr<SalesSetupScreen> page;
};

TEST_F(SalesSetupPages, TheSellingTilesFollowThePrintSetup)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QStringList rest{"Tables", "Appearance", "Categories", "Product filters", "Price adjustments", "Loyalty programs"};
    EXPECT_EQ(page->tileTitles(), QStringList({"Registers", "Printers", "Registers and printers"}) + rest);
    EXPECT_EQ(page->tile("Registers and printers")->subtitleLabel()->text(), "New: what each register prints, and where");

    printSetupInUse = true;
    container->invalidate(printSetupMovedProvider);
    ASSERT_TRUE(test::waitUntil([&] { return page->tile("Printers") == nullptr; }));
    EXPECT_EQ(page->tileTitles(), QStringList({"Registers and printers"}) + rest);
    EXPECT_EQ(page->tile("Registers and printers")->subtitleLabel()->text(),
              "Registers, card terminals, printers, receipts and dockets");
}

TEST_F(SalesSetupPages, EachSwitchStoresItsFieldAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(page->orderSwitch("fast-add")->isChecked());
    EXPECT_TRUE(page->orderSwitch("auto-print-online")->isChecked());
    EXPECT_TRUE(page->orderSwitch("order-sound")->isChecked());
    EXPECT_EQ(subtitle("fast-add"), "Tapping a product opens its options; Add puts it on the order");

    page->orderSwitch("fast-add")->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Fast add enabled"; }));
    EXPECT_TRUE(cloud.stored("a1", "s1")->settings.fastAdd);
    ASSERT_TRUE(test::waitUntil([&] { return page->orderSwitch("fast-add")->isChecked(); }));
    EXPECT_EQ(subtitle("fast-add"), "Tapping a product puts it on the order at once; its options open beside the order");

    page->orderSwitch("order-sound")->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "New order sound alert disabled"; }));
    const Site stored = *cloud.stored("a1", "s1");
    EXPECT_FALSE(stored.settings.newOrderSoundAlert);
    EXPECT_TRUE(stored.settings.fastAdd);   // one change does not undo the other
    EXPECT_TRUE(stored.settings.autoPrintOnlineOrders);
}

TEST_F(SalesSetupPages, ARefusedWriteSaysWhyAndTheSwitchKeepsTheStoredValue)
{
    ASSERT_NO_FATAL_FAILURE(start());
    cloud.relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            .status = 400,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Table is read only"})",
            .forwardFirst = false};
    });
    page->orderSwitch("auto-print-online")->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack().startsWith("Could not save: "); }, std::chrono::seconds(20)));
    EXPECT_TRUE(snack().contains("Table is read only")) << snack().toStdString();
    EXPECT_TRUE(page->orderSwitch("auto-print-online")->isChecked());
    EXPECT_TRUE(cloud.stored("a1", "s1")->settings.autoPrintOnlineOrders);
}

TEST_F(SalesSetupPages, PicturesOfTheHub)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            page->resize(width, 1100);
            test::paintCanvas(*page, presetFor(preset, dark).tokens()->canvas);
            test::expectScreenshot(*page, QStringLiteral("sales_setup_%1_%2").arg(preset).arg(width));
            EXPECT_TRUE(page->tile("Categories")->isVisible());
            EXPECT_TRUE(page->orderSwitch("order-sound")->isVisible());
        }
    }
}

}  // namespace sales_setup_test_cases
