/*
 * Checks the app's route table in two stages. A RouteMatcher alone shows that locations reach the
 * right route with the right path parameters, and that route names and locations convert into each
 * other. A Router without redirect rules then shows what a match turns into: the stack of pages,
 * the kind of the top page, and the arguments its screen gets from the path, the query and the
 * object attached to go(). As no gate interferes, a failure here points to the table, the matcher
 * or the router.
 */
#include "routing/app_route_table.h"

#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/sensor_records.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Path parameters only. Query values are not expected here, so "/selectStaff?from=%2Fcart" has an
// empty set.
struct LocationCase {
    const char* location;
    const char* name;
    PathParameters parameters;
};

// Prints the location alone, which is enough to find the row. It has to share the namespace of
// LocationCase for GoogleTest to find it.
void PrintTo(const LocationCase& c, std::ostream* out)
{
    *out << c.location;
}

class EveryLocation : public testing::TestWithParam<LocationCase> {};

TEST_P(EveryLocation, ReachesItsRouteWithItsParameters)
{
    // Static, so the table is built once and shared by all rows; it is const, so no row can affect
    // another.
    static const RouteMatcher matcher(appRouteTable());
    const RouteMatchList match = matcher.match(GetParam().location);
    // An assert, because leaf() is dereferenced next.
    ASSERT_TRUE(match.matched());
    EXPECT_EQ(match.leaf()->name, GetParam().name);
    // Compares the whole set, so an extra parameter fails as well as a missing or wrong one.
    EXPECT_EQ(match.pathParameters, GetParam().parameters);
}

// Some fixed paths also fit a pattern with a parameter, and the fixed one has to win:
// "/online/campaigns/new" is onlineCampaignNew and not the campaign with the tag "new", and
// "/customers/customers/add" is customerAdd and not a customer with the id "add". Moving entries
// in the table can break such rows. A new route needs a row here by hand; the next test finds
// missing names but not wrong paths.
INSTANTIATE_TEST_SUITE_P(RouteTable, EveryLocation, testing::Values(
    LocationCase{"/", "home", {}},
    LocationCase{"/sell", "sell", {}},
    LocationCase{"/cart", "carts", {}},
    LocationCase{"/cart/new", "newCart", {}},
    LocationCase{"/pay", "pay", {}},
    LocationCase{"/tables", "tableView", {}},
    LocationCase{"/payments", "payments", {}},
    LocationCase{"/payments/p1", "paymentDetail", {{"id", "p1"}}},
    LocationCase{"/cashups", "cashup", {}},
    LocationCase{"/cashups/add", "cashupNew", {}},
    LocationCase{"/accounting", "accounting", {}},
    LocationCase{"/accounting/settings", "accountingSettings", {}},
    LocationCase{"/payroll", "payroll", {}},
    LocationCase{"/roster", "roster", {}},
    LocationCase{"/help", "help", {}},
    LocationCase{"/customers", "customers", {}},
    LocationCase{"/customers/customers/add", "customerAdd", {}},
    LocationCase{"/customers/customers/c1", "customer", {{"id", "c1"}}},
    LocationCase{"/customers/customers/c1/activity", "customerActivity", {{"id", "c1"}}},
    LocationCase{"/customers/customers/c1/edit-profile", "customerEditProfile", {{"id", "c1"}}},
    LocationCase{"/customers/customers/c1/edit-account", "customerEditAccount", {{"id", "c1"}}},
    LocationCase{"/customers/customers/c1/adjust-loyalty", "customerAdjustLoyalty", {{"id", "c1"}}},
    LocationCase{"/vouchers", "vouchers", {}},
    LocationCase{"/vouchers/batch/b1", "voucherBatch", {{"batchId", "b1"}}},
    LocationCase{"/vouchers/v1", "voucherDetail", {{"id", "v1"}}},
    LocationCase{"/laybys", "laybys", {}},
    LocationCase{"/laybys/l1", "laybyDetail", {{"id", "l1"}}},
    LocationCase{"/settings/loyalty-programs", "loyaltyPrograms", {}},
    LocationCase{"/products", "products", {}},
    LocationCase{"/products/add", "productAdd", {}},
    LocationCase{"/products/p1/edit", "productEdit", {{"id", "p1"}}},
    LocationCase{"/products/import", "productImport", {}},
    LocationCase{"/products/menu-import", "menuImport", {}},
    LocationCase{"/products/labels", "labels", {}},
    LocationCase{"/settings/sales", "settingsSales", {}},
    LocationCase{"/settings/general", "settingsGeneral", {}},
    LocationCase{"/settings/inventory", "inventorySetup", {}},
    LocationCase{"/settings/printers", "printers", {}},
    LocationCase{"/settings/registers-printers", "registersPrinters", {}},
    LocationCase{"/settings/adjustments", "adjustments", {}},
    LocationCase{"/settings/registers", "registers", {}},
    LocationCase{"/settings/registers/r1", "register", {{"id", "r1"}}},
    LocationCase{"/settings/categories", "categories", {}},
    LocationCase{"/settings/appearance", "appearance", {}},
    LocationCase{"/settings/filters", "filters", {}},
    LocationCase{"/settings/users", "settingsUsers", {}},
    LocationCase{"/settings/permissions", "settingsPermissions", {}},
    LocationCase{"/settings/debug", "debug", {}},
    LocationCase{"/settings/tables", "tables", {}},
    LocationCase{"/reports", "reports", {}},
    LocationCase{"/reports/daily", "reportsDaily", {}},
    LocationCase{"/reports/summary", "reportsSummary", {}},
    LocationCase{"/reports/monthly", "reportsMonthly", {}},
    LocationCase{"/reports/ask", "reportsAsk", {}},
    LocationCase{"/reports/stock-changes", "reportsStockChanges", {}},
    LocationCase{"/notifications", "notifications", {}},
    LocationCase{"/advisor", "advisor", {}},
    LocationCase{"/account", "account", {}},
    LocationCase{"/other-devices", "otherDevices", {}},
    LocationCase{"/selectSite", "selectSite", {}},
    LocationCase{"/selectStaff?from=%2Fcart", "selectStaff", {}},
    LocationCase{"/signIn", "signIn", {}},
    LocationCase{"/otp", "otp", {}},
    LocationCase{"/link?t=abc", "signInLink", {}},
    LocationCase{"/welcome", "welcome", {}},
    LocationCase{"/sign-up", "signUp", {}},
    LocationCase{"/no-account", "noAccount", {}},
    LocationCase{"/create-account", "createAccount", {}},
    LocationCase{"/forgot-password", "forgotPassword", {}},
    LocationCase{"/reset-password-otp?identifier=a", "resetPasswordOtp", {}},
    LocationCase{"/reset-password", "resetPassword", {}},
    LocationCase{"/food-safety", "foodSafety", {}},
    LocationCase{"/food-safety/quick-checks", "foodSafetyQuickChecks", {}},
    LocationCase{"/food-safety/units", "foodSafetyUnits", {}},
    LocationCase{"/food-safety/temp-monitor", "foodSafetyTempMonitor", {}},
    LocationCase{"/food-safety/temp-monitor/sensor/s1", "foodSafetySensorDetail", {{"sensorId", "s1"}}},
    LocationCase{"/food-safety/forms", "foodSafetyForms", {}},
    LocationCase{"/food-safety/forms/f1", "foodSafetyFormEntry", {{"formId", "f1"}}},
    LocationCase{"/food-safety/categories", "foodSafetyCategories", {}},
    LocationCase{"/food-safety/entries", "foodSafetyEntries", {}},
    LocationCase{"/food-safety/suppliers", "foodSafetySuppliers", {}},
    LocationCase{"/food-safety/suppliers/s1", "foodSafetySupplier", {{"id", "s1"}}},
    LocationCase{"/food-safety/reports", "foodSafetyReports", {}},
    LocationCase{"/food-safety/scheduling", "foodSafetyScheduling", {}},
    LocationCase{"/food-safety/entry/e1", "foodSafetyFormEntryDetail", {{"entryId", "e1"}}},
    LocationCase{"/food-safety/build-with-ai", "foodSafetyFormBuilderChat", {}},
    LocationCase{"/food-safety/voice-entry", "foodSafetyVoiceEntry", {}},
    LocationCase{"/food-safety/form-builder", "foodSafetyFormBuilder", {}},
    LocationCase{"/food-safety/form-builder/f1", "foodSafetyFormBuilderEdit", {{"formId", "f1"}}},
    LocationCase{"/food-safety/site-rules", "foodSafetySiteRules", {}},
    LocationCase{"/food-safety/setup", "foodSafetySetup", {}},
    LocationCase{"/food-safety/auto-monitoring-intro", "foodSafetyAutoMonitoringIntro", {}},
    LocationCase{"/online", "online", {}},
    LocationCase{"/online/campaigns", "onlineCampaigns", {}},
    LocationCase{"/online/campaigns/new", "onlineCampaignNew", {}},
    LocationCase{"/online/campaigns/summer", "onlineCampaign", {{"tag", "summer"}}},
    LocationCase{"/online/storefront", "onlineStorefront", {}},
    LocationCase{"/online/storefront/order", "storefrontOrder", {}},
    LocationCase{"/online/storefront/order/k1", "storefrontCategoryOrder", {{"categoryId", "k1"}}},
    LocationCase{"/online/ordering", "onlineOrdering", {}},
    LocationCase{"/online/payments", "onlinePayments", {}},
    LocationCase{"/online/setup", "onlineSetup", {}},
    LocationCase{"/inventory", "inventory", {}},
    LocationCase{"/inventory/stock", "inventoryStock", {}},
    LocationCase{"/inventory/ingredients", "inventoryIngredients", {}},
    LocationCase{"/inventory/margins", "inventoryMargins", {}},
    LocationCase{"/inventory/freight", "inventoryFreight", {}},
    LocationCase{"/inventory/expiring", "inventoryExpiring", {}},
    LocationCase{"/inventory/locations", "inventoryLocations", {}},
    LocationCase{"/inventory/counts", "inventoryCounts", {}},
    LocationCase{"/inventory/counts/n1", "inventoryCount", {{"id", "n1"}}},
    LocationCase{"/inventory/suppliers", "inventorySuppliers", {}},
    LocationCase{"/inventory/suppliers/s1", "inventorySupplier", {{"id", "s1"}}},
    LocationCase{"/inventory/receive", "inventoryReceive", {}},
    LocationCase{"/inventory/receive/d1", "inventoryReceiveSession", {{"id", "d1"}}},
    LocationCase{"/admin", "adminDashboard", {}},
    LocationCase{"/admin/sites", "adminSites", {}},
    LocationCase{"/admin/sites/create?accountId=a1", "adminCreateSite", {}},
    LocationCase{"/admin/sites/s1/configure", "adminSiteConfigure", {{"siteId", "s1"}}},
    LocationCase{"/admin/users", "adminUsers", {}}));

TEST(RouteTable, NamesEveryAppRouteOnceAndEachNameLeadsBackToItself)
{
    const RouteMatcher matcher(appRouteTable());
    QStringList expected;
// BRELVO_APP_ROUTES applies the macro it is given to each route, so the expected names come from
// the same list as AppRoute and a new route is covered without editing this test.
#define BRELVO_EXPECT_ROUTE(name) expected.push_back(routeName(AppRoute::name));
    BRELVO_APP_ROUTES(BRELVO_EXPECT_ROUTE)
#undef BRELVO_EXPECT_ROUTE
    QStringList named = matcher.routeNames();
    // The order of the table does not matter here, but duplicates do: a name used twice makes the
    // sorted lists differ.
    named.sort();
    expected.sort();
    EXPECT_EQ(named, expected);
    // The trailing underscore is only in the enumerator, because register is a C++ keyword; the
    // text form drops it.
    EXPECT_EQ(toString(AppRoute::register_), "AppRoute.register");

    // Goes from name to location and back. This also catches a route hidden by an earlier one,
    // since its own location would then match the other name.
    for (const QString& name : matcher.routeNames()) {
        PathParameters parameters;
        for (const QString& part : matcher.patternOf(name).split('/', Qt::SkipEmptyParts)) {
            // For ":id" this stores id = "v id". The space checks that a value which needs
            // encoding survives the trip through the location, and the differing values reveal
            // parameters that have been swapped.
            if (part.startsWith(':'))
                parameters.insert(part.mid(1), "v " + part.mid(1));
        }
        const RouteMatchList match = matcher.match(matcher.locationFor(name, parameters));
        ASSERT_TRUE(match.matched()) << name.toStdString();
        EXPECT_EQ(match.leaf()->name, name);
        // The parameters have to come back decoded, exactly as they were put in.
        EXPECT_EQ(match.pathParameters, parameters);
    }
}

// The table with a redirect that lets everything through.
class TableRouter : public testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so each one starts with a fresh router; within
    // a test, the navigations build on one another.
    Router router{appRouteTable(), {}, notFoundScreen};

    // Describes the pages from bottom to top. A shell is written with the name of its innermost
    // route, as in "AuthShell/welcome", since its screen name alone would not tell which page it
    // shows.
    QStringList stack() const
    {
        QStringList result;
        for (const Page& page : router.pages())
            result.push_back(page.isShell() ? page.screen.screen + "/" + page.nested.back().state.name
                                            : page.screen.screen);
        return result;
    }
    // Asks for the top page on each call. The reference points into the router's current page, so
    // use it before navigating again.
    const ScreenRequest& shown() const { return router.topPage()->screen; }
};

TEST_F(TableRouter, StacksDetailPagesOnTheirListsButNotSiblingsOnEachOther)
{
    // The list lies beneath the detail page although it was never visited, which is what lets Back
    // from a directly opened customer reach "/customers".
    router.go("/customers/customers/abc");
    EXPECT_EQ(stack(), QStringList({"PosScreen", "CustomersListScreen", "CustomerDetailScreen"}));
    EXPECT_EQ(shown().arguments.value("customerId"), "abc");
    router.pop();
    EXPECT_EQ(router.location(), "/customers");

    // go() replaces the stack: the customers list is gone, and only the till stays beneath the
    // report.
    router.go("/reports/summary");
    EXPECT_EQ(stack(), QStringList({"PosScreen", "SalesReportsScreen"}));
    EXPECT_EQ(shown().arguments.value("tab"), "summary");
    EXPECT_EQ(router.topPage()->kind, PageKind::plain);
    // Same screen as "/reports/summary", but without a tab in the path it falls back to "daily",
    // and it is shown as a menu page instead of a plain one.
    router.go("/reports");
    EXPECT_EQ(shown().arguments.value("tab"), "daily");
    EXPECT_EQ(router.topPage()->kind, PageKind::menu);

    // The sign-in pages still have the till beneath them, while the admin shell below stands
    // alone, so there is no till to go back to from there.
    router.go("/welcome");
    EXPECT_EQ(stack(), QStringList({"PosScreen", "AuthShell/welcome"}));
    router.go("/admin/sites/create");
    EXPECT_EQ(stack(), QStringList({"AdminShell/adminCreateSite"}));
    // The kind is checked as well as the screen, because it is part of what the table decides:
    // "/account" opens as a menu dialog and "/selectStaff" as a dialog.
    router.go("/account");
    EXPECT_EQ(router.topPage()->kind, PageKind::menuDialog);
    router.go("/selectStaff");
    EXPECT_EQ(router.topPage()->kind, PageKind::dialog);
    EXPECT_EQ(shown().arguments.value("from"), "");
}

TEST_F(TableRouter, UnknownLocationsShowThePageNotFound)
{
    router.go("/nowhere");
    // The page has no route behind it, so code that reads route from a page must allow for null.
    EXPECT_EQ(router.topPage()->route, nullptr);
    EXPECT_EQ(shown().screen, "NotFoundScreen");
    EXPECT_EQ(shown().arguments.value("message"), "404 - Page not found!");
}

TEST_F(TableRouter, ScreensReceiveWhatTheirRouteReadsFromTheLocation)
{
    // This one form id leads to the quick checks screen instead of the form screen that other ids
    // get. The text "1" arrives as the bool true.
    router.go("/food-safety/forms/fs_manual_temperatures_v1?voice=1");
    EXPECT_EQ(shown().screen, "QuickChecksScreen");
    EXPECT_EQ(shown().arguments.value("voice"), true);
    // The query and the attached map both reach the screen: the map becomes prefill, and "0"
    // becomes false. A query item that is absent, such as linkEntry, gives no argument at all, so
    // a screen can tell absent from empty.
    router.go("/food-safety/forms/f2?copyFrom=e1&voice=0", QVariantMap{{"temp", "4"}});
    EXPECT_EQ(shown().screen, "FormEntryScreen");
    EXPECT_EQ(shown().arguments.value("copyFrom"), "e1");
    EXPECT_EQ(shown().arguments.value("voice"), false);
    EXPECT_FALSE(shown().arguments.contains("linkEntry"));
    EXPECT_EQ(shown().arguments.value("prefill").toMap().value("temp"), "4");

    router.go("/cart?filter=new-online");
    EXPECT_EQ(shown().arguments.value("filter"), "new-online");
    // This flag is written "true" in the location, unlike voice, which uses "1"; both arrive as
    // bools.
    router.go("/customers/customers/c1/edit-account?add=true");
    EXPECT_EQ(shown().arguments.value("add"), true);
    router.go("/accounting?date=2024-03-05");
    EXPECT_EQ(shown().arguments.value("date").toDateTime().date(), QDate(2024, 3, 5));
    // A date that cannot be read is left out, so the screen never receives an invalid one.
    router.go("/accounting?date=someday");
    EXPECT_FALSE(shown().arguments.contains("date"));
    router.go("/link");
    EXPECT_EQ(shown().arguments.value("token"), "");
    // Compares the whole map: "%20" is decoded to a space, and no entry appears for the accountId
    // that was not given.
    router.go("/admin/sites/create?accountLabel=Cafe%20One");
    EXPECT_EQ(shown().arguments, QVariantMap({{"accountLabel", "Cafe One"}}));

    // The attached object is used only when it has the type the route expects: the string "p9"
    // becomes productId, and the number 9 is dropped without being converted to text.
    router.go("/inventory/margins", QString("p9"));
    EXPECT_EQ(shown().arguments.value("productId"), "p9");
    router.go("/inventory/margins", 9);
    EXPECT_FALSE(shown().arguments.contains("productId"));
    // The home route reads its argument from a map by key, not from the attached object as a
    // whole.
    router.go("/", QVariantMap{{"openCartItem", "line"}});
    EXPECT_EQ(shown().arguments.value("openCartItem"), "line");
}

TEST_F(TableRouter, FoodSafetyPagesTakeTheirAttachedRecordAndSensor)
{
    // Only the fields the checks below depend on are filled in: an id to recognise the record by,
    // and the built-in form's id.
    FormEntry amended;
    amended.id = "e7";
    amended.formId = "fs_manual_temperatures_v1";
    // A record to amend opens the form itself, even for the built-in checks form.
    router.go("/food-safety/forms/fs_manual_temperatures_v1", amended);
    EXPECT_EQ(shown().screen, "FormEntryScreen");
    EXPECT_EQ(shown().arguments.value("entry").value<FormEntry>().id, "e7");

    // The id comes from the path and the record from the attached object. The record is optional,
    // so opening "/food-safety/entry/e8" without one gives the screen only the id to work with.
    router.go("/food-safety/entry/e7", amended);
    EXPECT_EQ(shown().screen, "FormEntryDetailScreen");
    EXPECT_EQ(shown().arguments.value("entryId"), "e7");
    EXPECT_EQ(shown().arguments.value("entry").value<FormEntry>().id, "e7");
    router.go("/food-safety/entry/e8");
    EXPECT_FALSE(shown().arguments.contains("entry"));

    SensorWithReading sensor;
    sensor.config.sensorId = "s1";
    // The reading is filled in so that the check below can follow it; 3.5 coming back shows that
    // the whole record was handed on and not just the sensor id from the path.
    sensor.reading = SensorReading{.sensorId = "s1", .temperature = 3.5};
    router.go("/food-safety/temp-monitor/sensor/s1", sensor);
    EXPECT_EQ(shown().arguments.value("sensor").value<SensorWithReading>().reading->temperature, 3.5);
    // An object of another type is not handed on.
    router.go("/food-safety/temp-monitor/sensor/s1", amended);
    EXPECT_FALSE(shown().arguments.contains("sensor"));
}

}  // namespace
}  // namespace brelvo
