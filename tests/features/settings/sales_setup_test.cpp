// The sales setup hub over the site in DynamoDB Local: the "Selling" tiles follow the print
// setup, each order-speed switch stores its field and says so, a refused write says why, and
// pictures in both looks and widths.

#include "features/settings/site_page_fixture.h"

#include "common_widgets/pos_switch.h"
#include "common_widgets/setup_tile.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/settings/ui/sales_setup_screen.h"

using namespace brelvo;

namespace sales_setup_test_cases {

// Tests call start() first, since it sets hub and they reach the screen through that pointer. The
// print setup is faked by one flag, which a test can change while the screen is open.
class SalesSetupPages : public test::SitePageTest {
protected:
    // An ASSERT in here ends only this method, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop before they use a hub that is not ready.
    void start()
    {
        // The coroutine reads the flag when the provider is computed, not when the override is
        // made, so after a change of the flag the provider has to be invalidated too.
        startContainer({printSetupMovedProvider.overrideWith([this](Ref&) -> QCoro::Task<bool> { co_return printSetupInUse; })});
        hub = show<SalesSetupScreen>([](ProviderContainer& c) { return new SalesSetupScreen(c); });
        ASSERT_TRUE(test::waitUntil([&] { return hub->orderSwitch("fast-add")->isVisible(); }));
    }
    // Finds the label by its object name, fast-add-subtitle for the key fast-add. The key has to
    // name an existing label, because findChild gives null otherwise and the result is used at
    // once.
    QString subtitle(const char* key) const { return page->findChild<QLabel*>(QStringLiteral("%1-subtitle").arg(key))->text(); }

    bool printSetupInUse = false;
    SalesSetupScreen* hub = nullptr;
};

TEST_F(SalesSetupPages, TheSellingTilesFollowThePrintSetup)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QStringList rest{"Tables", "Appearance", "Categories", "Product filters", "Price adjustments", "Loyalty programs"};
    EXPECT_EQ(hub->tileTitles(), QStringList({"Registers", "Printers", "Registers and printers"}) + rest);
    EXPECT_EQ(hub->tile("Registers and printers")->subtitleLabel()->text(), "New: what each register prints, and where");

    // Set before the invalidation, so that the recomputed provider already sees the new value.
    printSetupInUse = true;
    container->invalidate(printSetupMovedProvider);
    ASSERT_TRUE(test::waitUntil([&] { return hub->tile("Printers") == nullptr; }));
    EXPECT_EQ(hub->tileTitles(), QStringList({"Registers and printers"}) + rest);
    EXPECT_EQ(hub->tile("Registers and printers")->subtitleLabel()->text(),
              "Registers, card terminals, printers, receipts and dockets");
}

TEST_F(SalesSetupPages, EachSwitchStoresItsFieldAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(hub->orderSwitch("fast-add")->isChecked());
    EXPECT_TRUE(hub->orderSwitch("auto-print-online")->isChecked());
    EXPECT_TRUE(hub->orderSwitch("order-sound")->isChecked());
    EXPECT_EQ(subtitle("fast-add"), "Tapping a product opens its options; Add puts it on the order");

    hub->orderSwitch("fast-add")->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Fast add enabled"; }));
    EXPECT_TRUE(stored()->settings.fastAdd);
    // The message and the switch are waited for separately, so the test does not depend on which
    // of them changes first.
    ASSERT_TRUE(test::waitUntil([&] { return hub->orderSwitch("fast-add")->isChecked(); }));
    EXPECT_EQ(subtitle("fast-add"), "Tapping a product puts it on the order at once; its options open beside the order");

    hub->orderSwitch("order-sound")->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "New order sound alert disabled"; }));
    const Site after = *stored();
    EXPECT_FALSE(after.settings.newOrderSoundAlert);
    EXPECT_TRUE(after.settings.fastAdd);   // one change does not undo the other
    EXPECT_TRUE(after.settings.autoPrintOnlineOrders);
}

TEST_F(SalesSetupPages, ARefusedWriteSaysWhyAndTheSwitchKeepsTheStoredValue)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Refuses PutItem alone, so the screen can still read the site. With forwardFirst false the
    // write never reaches the table, which is why the stored field must still be on at the end.
    cloud.relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            .status = 400,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Table is read only"})",
            .forwardFirst = false};
    });
    hub->orderSwitch("auto-print-online")->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack().startsWith("Could not save: "); }, std::chrono::seconds(20)));
    EXPECT_TRUE(snack().contains("Table is read only")) << snack().toStdString();
    // The switch was on before the click, so finding it on means the attempt to turn it off did
    // not stick.
    EXPECT_TRUE(hub->orderSwitch("auto-print-online")->isChecked());
    EXPECT_TRUE(stored()->settings.autoPrintOnlineOrders);
}

TEST_F(SalesSetupPages, PicturesOfTheHub)
{
    ASSERT_NO_FATAL_FAILURE(start());
    pictures("sales_setup", 1100, [&] {
        EXPECT_TRUE(hub->tile("Categories")->isVisible());
        EXPECT_TRUE(hub->orderSwitch("order-sound")->isVisible());
    });
}

}  // namespace sales_setup_test_cases
