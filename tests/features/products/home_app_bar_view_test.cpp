/*
 * Checks the app bar's logic without building a widget. The first half feeds a view and a width to
 * homeAppBarLookOf and compares the parts it says to show; the second half runs
 * homeAppBarViewProvider in a container and counts how often its listener is told. There the site
 * comes from a small notifier that the test sets, and it passes through an asynchronous provider
 * before it reaches the view, so the test waits after each change.
 */
#include "run_task.h"

#include "base/di/notifier_provider.h"
#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "features/products/services/home_app_bar_view.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/tables/services/shop_has_tables_provider.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Fields that a row leaves out keep their defaults in both view and look. As the whole look is
// compared, a row also claims that the parts it does not name stay hidden.
struct BarLookCase {
    const char* name;
    HomeAppBarView view;
    int width;
    HomeAppBarLook look;
};

const HomeAppBarView::Till kFront{.name = "Front", .open = true};

class HomeAppBarLooks : public ::testing::TestWithParam<BarLookCase> {};

TEST_P(HomeAppBarLooks, ShowTheBarsPartsForTheSessionTheShopAndTheWidth)
{
    EXPECT_EQ(homeAppBarLookOf(GetParam().view, GetParam().width), GetParam().look);
}

// The chip needs three things at once: a width of at least 600, a register and the name of the
// site. NarrowKeepsTheNameAndHidesTheChip, NoChipWithoutARegister and NoChipBeforeTheSiteLoads
// each take away one of them. The last row has tables but nobody signed in, and only the sign-in
// button is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeAppBarLooks,
    ::testing::Values(
        BarLookCase{"SignedOutShowsOnlySignIn", {}, 800, {.title = "Brelvo: ", .signIn = true}},
        BarLookCase{"NarrowKeepsTheNameAndHidesTheChip",
                    {.signedIn = true, .siteName = "Harbour Cafe", .till = kFront},
                    599,
                    {.title = "Harbour Cafe", .shortcuts = true}},
        BarLookCase{"WideNamesBrelvoAndShowsTheChip",
                    {.signedIn = true, .siteName = "Harbour Cafe", .till = kFront},
                    600,
                    {.title = "Brelvo: Harbour Cafe", .chip = true, .shortcuts = true}},
        BarLookCase{"NoChipWithoutARegister",
                    {.signedIn = true, .siteName = "Harbour Cafe"},
                    800,
                    {.title = "Brelvo: Harbour Cafe", .shortcuts = true}},
        BarLookCase{"NoChipBeforeTheSiteLoads", {.signedIn = true, .till = kFront}, 800,
                    {.title = "Brelvo: ", .shortcuts = true}},
        BarLookCase{"ALogoShowsWithItsKey", {.signedIn = true, .logoKey = "logo.png"}, 400,
                    {.logo = true, .shortcuts = true}},
        BarLookCase{"TablesShowAsAnIconWhereTheShopHasThem", {.signedIn = true, .hasTables = true}, 400,
                    {.shortcuts = true, .tables = true}},
        BarLookCase{"ARegisterOnTablesLabelsTheButton",
                    {.signedIn = true, .opensOnTables = true, .hasTables = true},
                    400,
                    {.shortcuts = true, .tables = true, .tablesLabelled = true}},
        BarLookCase{"SignedOutHidesTheTables", {.hasTables = true}, 400, {.signIn = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar's site, changed by the test.
class BarViewSite : public Notifier<std::optional<Site>> {
public:
    // Setting the state makes the site provider that watches this notifier run again.
    void set(std::optional<Site> site) { setState(std::move(site)); }

protected:
    // Starts without a site, as before one has loaded.
    std::optional<Site> build(Ref&) override { return std::nullopt; }
};
const NotifierProvider<BarViewSite> barViewSiteProvider;

TEST(HomeAppBarView, AChangeTheBarDoesNotShowTellsItNothing)
{
    Site site;
    site.id = "s1";
    site.name = "Harbour Cafe";
    site.registers = {Register{.id = "r1", .name = "Front", .state = RegisterState{.name = "OPEN"}}};
    ProviderContainer container{{
        currentUserProvider.overrideWithValue(std::optional<AppUser>(AppUser{.name = "Ana", .id = "u1"})),
        currentSiteProvider.overrideWith(
            [](Ref& ref) -> QCoro::Task<std::optional<Site>> { co_return ref.watch(barViewSiteProvider); }),
        pubProfileFutureProvider.overrideWithValue(std::optional<PubProfile>()),
    }};
    // The site's list alone does not say which register the device sells as; this id picks Front
    // out of it.
    container.read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r1"));
    int told = 0;
    auto subscription = container.listen(homeAppBarViewProvider, [&](const HomeAppBarView&) { ++told; });
    container.read(barViewSiteProvider.notifier()).set(site);
    ASSERT_TRUE(test::waitUntil([&] { return container.read(homeAppBarViewProvider).siteName.has_value(); }));
    EXPECT_EQ(container.read(homeAppBarViewProvider),
              (HomeAppBarView{.signedIn = true, .siteName = "Harbour Cafe", .till = kFront}));
    // Loading may tell the listener more than once, so the later checks compare with the count
    // reached here instead of a fixed number.
    const int afterLoad = told;

    // Something of the site the bar does not show.
    site.settings.fastAdd = !site.settings.fastAdd;
    container.read(barViewSiteProvider.notifier()).set(site);
    // Waits until the changed site has really arrived at currentSiteProvider. Without this the
    // count could be unchanged just because the change was still on its way, and the check below
    // would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<Site>* loaded = container.read(currentSiteProvider).valueOrNull();
        return loaded && *loaded == site;
    }));
    EXPECT_EQ(told, afterLoad);

    // The register closes: the chip turns amber.
    site.registers[0].state.reset();
    container.read(barViewSiteProvider.notifier()).set(site);
    // This change does show in the bar, so the listener is told, and one time is enough: the count
    // goes up by one from afterLoad.
    ASSERT_TRUE(test::waitUntil([&] { return told == afterLoad + 1; }));
    EXPECT_EQ(container.read(homeAppBarViewProvider).till, (HomeAppBarView::Till{.name = "Front", .open = false}));
}

}  // namespace
