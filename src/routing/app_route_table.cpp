/*
 * Builds the application's whole tree of pages and the router that runs on it. Every entry ties a
 * path to a route name, a page kind and a builder, which turns the matched location into a
 * ScreenRequest: the name of a screen and a map of arguments. Small helpers make the common
 * builders from path parameters, query values or an attached object, and lambdas cover the
 * remaining cases. One function for each area returns its branch, appRouteTable joins the
 * branches, and buildAppRouter passes the result on together with the redirect and the page for
 * unknown locations. Argument keys are plain text, so a screen has to read them under exactly the
 * spelling used here.
 */
#include "routing/app_route_table.h"

#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/sensor_records.h"
#include "features/inventory/model/count_session.h"
#include "features/inventory/model/stock_list_preset.h"
#include "features/labels/model/shelf_ticket.h"
#include "features/online/model/campaign_draft_seed.h"
#include "routing/screen_names.h"

#include <QDateTime>

namespace brelvo {

namespace {

// Takes the route name from the enumeration, so a table entry can't carry a name that differs from
// its AppRoute value. The children come last and default to none, which keeps leaf pages short.
RouteDefinition route(AppRoute name, QString path, PageKind page, ScreenBuilder screen,
                      std::vector<RouteDefinition> children = {})
{
    return goRoute(std::move(path), routeName(name), page, std::move(screen), std::move(children));
}

// A screen taking path parameters, each under an argument name of its own.
ScreenBuilder withPath(QString screen, QList<std::pair<QString, QString>> parameters, QVariantMap fixed = {})
{
    // The lambda captures by copy because it runs long after this function has returned;
    // references to the parameters would dangle by then.
    return [=](const RouteState& state) {
        // Each call starts from a new copy of the fixed arguments, so values from one location
        // never remain for the next. A parameter inserted under the same key as a fixed argument
        // replaces it.
        ScreenRequest described{screen, fixed};
        // The pair holds the screen's argument first and the path's parameter second. With
        // {"customerId", "id"} on customers/:id, the location customers/42 gives the argument
        // customerId the text "42". The value stays text; nothing here converts or checks it.
        for (const auto& [argument, parameter] : parameters)
            described.arguments.insert(argument, state.pathParameter(parameter));
        return described;
    };
}

// A screen taking query values; a value not in the location is left out.
ScreenBuilder withQueries(QString screen, QStringList queries, QVariantMap fixed = {})
{
    return [=](const RouteState& state) {
        ScreenRequest described{screen, fixed};
        // The query name doubles as the argument name here, unlike in the helpers that take both.
        // A screen can tell a missing value from a given one by whether the key is there.
        for (const QString& query : queries) {
            if (state.hasQuery(query))
                described.arguments.insert(query, state.query(query));
        }
        return described;
    };
}

// A screen taking one query value, the empty text when it is missing.
ScreenBuilder withQueryText(QString screen, QString argument, QString query, QVariantMap fixed = {})
{
    return [=](const RouteState& state) {
        ScreenRequest described{screen, fixed};
        // The argument is inserted in every case, so the screen can count on the key but has to
        // treat the empty text as "not given".
        described.arguments.insert(argument, state.query(query));
        return described;
    };
}

// A screen that also takes the attached object of type T, under the given argument, when there is one.
template <typename T>
ScreenBuilder withAttached(ScreenBuilder screen, QString argument)
{
    // Wraps another builder rather than replacing it, so one page can combine path parameters with
    // an object. This is how the sensor page gets both sensorId and sensor.
    return [=](const RouteState& state) {
        // The inner builder runs first and the object is added to its result. Without an object of
        // type T the request goes out as the inner builder made it, so the screen must be able to
        // work from the path alone, for instance when the location is typed in or reopened.
        ScreenRequest described = screen(state);
        if (const auto* object = state.attachedAs<T>())
            described.arguments.insert(argument, QVariant::fromValue(*object));
        // QVariant::fromValue has stored a copy of the object by now, so the request doesn't
        // depend on the lifetime of the attached one.
        return described;
    };
}

// Lets the table write arguments as a braced list of pairs. If a key is listed twice, the later
// value wins, because insert replaces.
QVariantMap args(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap map;
    for (const auto& [key, value] : values)
        map.insert(key, value);
    return map;
}

// Reads a date and time, or a day alone, in ISO form. Empty or unreadable text gives no value
// instead of an invalid QDateTime, so callers have a single case to test.
std::optional<QDateTime> lenientDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The attempts go from the most detailed form to the plainest, and each later one runs only
    // while the result is still invalid. Text that has already been read is therefore never read
    // again in a way that would drop its time.
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!parsed.isValid()) {
        // A day without a time, such as 2024-03-05, stands for the first moment of that day in
        // local time. startOfDay is used because that moment isn't 00:00 in zones where the clock
        // change skips midnight.
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        if (day.isValid())
            parsed = day.startOfDay();
    }
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

// Compared as a whole with the formId of the path, so it must stay equal to the id that links to
// this form use.
const QString kManualTemperaturesForm = QStringLiteral("fs_manual_temperatures_v1");

// Chooses between two screens for one path. The location forms/fs_manual_temperatures_v1?voice=1
// with nothing attached opens the quick checks with voice set to true; the same location with a
// FormEntry attached opens the form with that record as its entry. Any other formId opens the form
// in both cases.
ScreenRequest formEntryScreen(const RouteState& state)
{
    const QString formId = state.pathParameter(QStringLiteral("formId"));
    // Only the exact text "1" turns voice on; a missing value, "0" or "true" all leave it false.
    // The argument is passed either way.
    const bool voice = state.query(QStringLiteral("voice")) == QStringLiteral("1");
    // An attached record is the one to amend; it always opens the form itself, never the quick
    // checks.
    const auto* amended = state.attachedAs<FormEntry>();
    // This test has to come before the form's request is built, and it needs the attachment to be
    // looked up first. The quick checks receive voice and nothing else from the location.
    if (formId == kManualTemperaturesForm && !amended)
        return {screens::quickChecksScreen, args({{QStringLiteral("voice"), voice}})};
    ScreenRequest described{screens::formEntryScreen,
                    args({{QStringLiteral("formId"), formId}, {QStringLiteral("voice"), voice}})};
    // These two are optional, so their keys are added only when the location has them, under the
    // same names as in the query.
    for (const QString& query : {QStringLiteral("copyFrom"), QStringLiteral("linkEntry")}) {
        if (state.hasQuery(query))
            described.arguments.insert(query, state.query(query));
    }
    // The attachment may be of two kinds, told apart by type: a map supplies starting values as
    // prefill, while a FormEntry is passed as entry. Keeping separate keys lets the form tell new
    // input from a record being amended.
    if (const auto* prefill = state.attachedAs<QVariantMap>())
        described.arguments.insert(QStringLiteral("prefill"), *prefill);
    if (amended)
        described.arguments.insert(QStringLiteral("entry"), QVariant::fromValue(*amended));
    return described;
}

// The pages for signing in and recovering an account, all shown as the same page kind. Their paths
// have no leading slash because the shell that holds them sits among the children of "/". The
// welcome screen serves two routes and learns from passwordReset which one opened it. The link
// route renames its query: ?t=abc reaches the screen as the argument token with the value "abc".
std::vector<RouteDefinition> signInRoutes()
{
    const PageKind page = PageKind::fullScreenDialog;
    return {
        route(AppRoute::signIn, "signIn", page, showScreen(screens::usernamePasswordSignInScreen)),
        route(AppRoute::otp, "otp", page, showScreen(screens::otpScreen)),
        route(AppRoute::signInLink, "link", page, withQueryText(screens::linkSignInScreen, "token", "t")),
        route(AppRoute::welcome, "welcome", page, showScreen(screens::welcomeScreen, args({{"passwordReset", false}}))),
        route(AppRoute::signUp, "sign-up", page, showScreen(screens::signUpScreen)),
        route(AppRoute::noAccount, "no-account", page, showScreen(screens::noAccountScreen)),
        route(AppRoute::createAccount, "create-account", page, showScreen(screens::createAccountScreen)),
        route(AppRoute::forgotPassword, "forgot-password", page,
              showScreen(screens::welcomeScreen, args({{"passwordReset", true}}))),
        route(AppRoute::resetPasswordOtp, "reset-password-otp", page,
              withQueryText(screens::resetPasswordOtpScreen, "identifier", "identifier")),
        route(AppRoute::resetPassword, "reset-password", page, showScreen(screens::resetPasswordScreen)),
    };
}

// Lists the pages placed directly below "/". Paths are relative, so "pay" is reached as /pay, and
// nested entries extend the path of their parent: "batch/:batchId" inside "vouchers" matches
// /vouchers/batch/7. Entries such as "settings/printers" hold several segments in one path,
// because there is no settings page to nest them in.
std::vector<RouteDefinition> underRoot()
{
    using enum PageKind;
    // A vector copies its elements out of a braced list, so RouteDefinition, including the builder
    // inside it, must stay copyable. A move-only capture in one of the lambdas would stop this
    // from compiling.
    std::vector<RouteDefinition> routes{
        // Selling, payments and the back office of the till
        route(AppRoute::carts, "cart", menu, withQueryText(screens::cartsPage, "filter", "filter")),
        route(AppRoute::newCart, "cart/new", plain, showScreen(screens::posScreen, args({{"newCart", true}}))),
        route(AppRoute::pay, "pay", plain, showScreen(screens::paymentPage)),
        route(AppRoute::tableView, "tables", menu, showScreen(screens::tablesViewScreen)),
        route(AppRoute::payments, "payments", menu, showScreen(screens::paymentsPage),
              {route(AppRoute::paymentDetail, ":id", plain, withPath(screens::paymentsPage, {{"paymentId", "id"}}))}),
        route(AppRoute::cashup, "cashups", plain, showScreen(screens::cashupsPage)),
        route(AppRoute::cashupNew, "cashups/add", menu, showScreen(screens::closeRegister)),
        route(AppRoute::accounting, "accounting", menu,
              [](const RouteState& state) {
                  // Starts without arguments, so the page opens with no date key unless the query
                  // holds a readable one.
                  ScreenRequest described{screens::accountingPage, {}};
                  // A missing date and a malformed one end the same way: lenientDate returns
                  // nothing and the page opens as if no date had been asked for. ?date=2024-03-05
                  // passes a QDateTime, not the text.
                  if (const auto date = lenientDate(state.query("date")))
                      described.arguments.insert("date", *date);
                  return described;
              },
              {route(AppRoute::accountingSettings, "settings", plain, showScreen(screens::accountingSettingsPage))}),
        route(AppRoute::payroll, "payroll", menu, showScreen(screens::payrollScreen)),
        route(AppRoute::roster, "roster", menu, showScreen(screens::rosterScreen)),

        // Customers, vouchers and laybys
        route(AppRoute::customers, "customers", menu, showScreen(screens::customersListScreen),
              {
                  route(AppRoute::customerAdd, "customers/add", plain, showScreen(screens::customerEditProfileScreen)),
                  route(AppRoute::customer, "customers/:id", plain,
                        withPath(screens::customerDetailScreen, {{"customerId", "id"}}),
                        {
                            route(AppRoute::customerActivity, "activity", plain,
                                  withPath(screens::customerActivityScreen, {{"customerId", "id"}})),
                            route(AppRoute::customerEditProfile, "edit-profile", plain,
                                  withPath(screens::customerEditProfileScreen, {{"customerId", "id"}})),
                            route(AppRoute::customerEditAccount, "edit-account", plain,
                                  [](const RouteState& state) {
                                      // Written out by hand because add is a truth value rather
                                      // than text. It is true only for ?add=true; ?add=1 or no
                                      // value gives false, and the key is present either way.
                                      return ScreenRequest{screens::customerEditAccountScreen,
                                                        args({{"customerId", state.pathParameter("id")},
                                                              {"add", state.query("add") == "true"}})};
                                  }),
                            route(AppRoute::customerAdjustLoyalty, "adjust-loyalty", plain,
                                  withPath(screens::customerAdjustLoyaltyScreen, {{"customerId", "id"}})),
                        }),
              }),
        route(AppRoute::vouchers, "vouchers", menu, showScreen(screens::vouchersListScreen),
              {
                  route(AppRoute::voucherBatch, "batch/:batchId", plain,
                        withPath(screens::bulkVoucherBatchScreen, {{"batchId", "batchId"}})),
                  route(AppRoute::voucherDetail, ":id", plain,
                        withPath(screens::voucherDetailScreen, {{"voucherId", "id"}})),
              }),
        route(AppRoute::laybys, "laybys", menu, showScreen(screens::laybysListScreen),
              {route(AppRoute::laybyDetail, ":id", plain, withPath(screens::laybyDetailScreen, {{"laybyId", "id"}}))}),
        route(AppRoute::loyaltyPrograms, "settings/loyalty-programs", plain,
              showScreen(screens::loyaltyProgramsScreen)),

        // Products. The labels page takes the shelf tickets to print.
        route(AppRoute::products, "products", menu, showScreen(screens::productsScreen)),
        route(AppRoute::productAdd, "products/add", plain, showScreen(screens::productEditScreen)),
        route(AppRoute::productEdit, "products/:id/edit", plain,
              withPath(screens::productEditScreen, {{"productId", "id"}})),
        route(AppRoute::productImport, "products/import", plain, showScreen(screens::productImportScreen)),
        route(AppRoute::menuImport, "products/menu-import", plain, showScreen(screens::menuImportScreen)),
        route(AppRoute::labels, "products/labels", plain, showScreen(screens::labelsScreen))
            .accepting<QList<ShelfTicket>>(),

        // Settings
        route(AppRoute::settingsSales, "settings/sales", menu, showScreen(screens::salesSetupScreen)),
        route(AppRoute::settingsGeneral, "settings/general", menu, showScreen(screens::generalSettingsPage)),
        route(AppRoute::inventorySetup, "settings/inventory", menu, showScreen(screens::inventorySetupScreen)),
        route(AppRoute::printers, "settings/printers", plain, showScreen(screens::printersPage)),
        route(AppRoute::registersPrinters, "settings/registers-printers", plain,
              showScreen(screens::registersPrintersScreen)),
        route(AppRoute::adjustments, "settings/adjustments", plain, showScreen(screens::adjustmentsPage)),
        route(AppRoute::registers, "settings/registers", plain, showScreen(screens::registersPage)),
        route(AppRoute::register_, "settings/registers/:id", plain,
              withPath(screens::registerScreen, {{"registerId", "id"}})),
        route(AppRoute::categories, "settings/categories", plain, showScreen(screens::categoriesPage)),
        route(AppRoute::appearance, "settings/appearance", plain, showScreen(screens::appearanceScreen)),
        route(AppRoute::filters, "settings/filters", plain, showScreen(screens::filtersPage)),
        route(AppRoute::settingsUsers, "settings/users", menu, showScreen(screens::usersPage)),
        route(AppRoute::settingsPermissions, "settings/permissions", plain,
              showScreen(screens::permissionsSettingsPage)),
        route(AppRoute::debug, "settings/debug", plain, showScreen(screens::debugPage)),
        // The editor takes the id of the plan it opens; without one it starts a new plan.
        route(AppRoute::tables, "settings/tables", plain, showScreen(screens::tablesScreen),
              {route(AppRoute::layoutEditor, "edit", plain,
                     [](const RouteState& state) {
                         ScreenRequest described{screens::layoutEditorScreen, {}};
                         // The plan's id travels as an attachment and not in the path, so
                         // settings/tables/edit looks the same for a new plan and an existing one.
                         // An attachment of another type counts as none.
                         if (const auto* layoutId = state.attachedAs<QString>())
                             described.arguments.insert(QStringLiteral("layoutId"), *layoutId);
                         return described;
                     })
                   .accepting<QString>()}),

        // Reports, notices and advice
        route(AppRoute::reports, "reports", menu, showScreen(screens::salesReportsScreen, args({{"tab", "daily"}}))),
        route(AppRoute::reportsDaily, "reports/daily", plain,
              showScreen(screens::salesReportsScreen, args({{"tab", "daily"}}))),
        route(AppRoute::reportsSummary, "reports/summary", plain,
              showScreen(screens::salesReportsScreen, args({{"tab", "summary"}}))),
        route(AppRoute::reportsMonthly, "reports/monthly", plain,
              showScreen(screens::salesReportsScreen, args({{"tab", "revenue"}}))),
        route(AppRoute::reportsAsk, "reports/ask", plain,
              showScreen(screens::salesReportsScreen, args({{"tab", "ask"}}))),
        route(AppRoute::reportsStockChanges, "reports/stock-changes", plain,
              showScreen(screens::stockChangesReportScreen)),
        route(AppRoute::notifications, "notifications", menu, showScreen(screens::notificationCenterScreen)),
        route(AppRoute::advisor, "advisor", plain, showScreen(screens::briefingScreen)),

        // Account, site and staff
        route(AppRoute::account, "account", menuDialog, showScreen(screens::myAccountScreen)),
        route(AppRoute::otherDevices, "other-devices", menu, showScreen(screens::otherDevicesScreen)),
        route(AppRoute::selectSite, "selectSite", plain, showScreen(screens::siteSelectScreen)),
        route(AppRoute::selectStaff, "selectStaff", dialog,
              withQueryText(screens::pinCodeDialog, "from", "from", args({{"lockedPin", true}}))),
    };
    // The shell has no path of its own; it only wraps its children in a common frame. The sign-in
    // pages therefore keep short locations such as /otp.
    routes.push_back(shellRoute(fullScreenDialog, showScreen(screens::authShell), signInRoutes()));
    return routes;
}

// Lists the pages below /food-safety, with paths relative to it. Several screens are shared: the
// supplier list is told by foodSafety which area it serves, and the form builder opens with an
// optional template on form-builder but with a formId on form-builder/:formId. Where a builder
// reads an attachment, the type in accepting matches the one it asks for, and the two have to
// change together. The form page has two such types, hence two calls.
std::vector<RouteDefinition> foodSafetyRoutes()
{
    using enum PageKind;
    // The sensor page takes the sensor with its latest reading, the form page the record to amend
    // and the record page the record to show.
    return {
        route(AppRoute::foodSafetyQuickChecks, "quick-checks", plain,
              showScreen(screens::quickChecksScreen, args({{"voice", false}}))),
        route(AppRoute::foodSafetyUnits, "units", plain, showScreen(screens::unitsManagementScreen)),
        route(AppRoute::foodSafetyTempMonitor, "temp-monitor", menu,
              showScreen(screens::tempMonitoringDashboardScreen, args({{"accountButton", false}})),
              {route(AppRoute::foodSafetySensorDetail, "sensor/:sensorId", plain,
                     withAttached<SensorWithReading>(
                         withPath(screens::sensorDetailScreen, {{"sensorId", "sensorId"}}), "sensor"))
                   .accepting<SensorWithReading>()}),
        route(AppRoute::foodSafetyForms, "forms", menu, showScreen(screens::formsListScreen),
              {route(AppRoute::foodSafetyFormEntry, ":formId", plain, formEntryScreen)
                   .accepting<QVariantMap>()
                   .accepting<FormEntry>()}),
        route(AppRoute::foodSafetyCategories, "categories", plain, showScreen(screens::categoryEditorScreen)),
        route(AppRoute::foodSafetyEntries, "entries", menu, showScreen(screens::entriesScreen)),
        route(AppRoute::foodSafetySuppliers, "suppliers", menu,
              showScreen(screens::suppliersScreen, args({{"foodSafety", true}})),
              {route(AppRoute::foodSafetySupplier, ":id", plain,
                     withPath(screens::supplierScreen, {{"supplierId", "id"}}))}),
        route(AppRoute::foodSafetyReports, "reports", menu, showScreen(screens::reportsScreen)),
        route(AppRoute::foodSafetyScheduling, "scheduling", menu, showScreen(screens::schedulingScreen)),
        route(AppRoute::foodSafetyFormEntryDetail, "entry/:entryId", plain,
              withAttached<FormEntry>(withPath(screens::formEntryDetailScreen, {{"entryId", "entryId"}}), "entry"))
            .accepting<FormEntry>(),
        route(AppRoute::foodSafetyFormBuilderChat, "build-with-ai", plain, showScreen(screens::formBuilderChatScreen)),
        route(AppRoute::foodSafetyVoiceEntry, "voice-entry", plain, showScreen(screens::voiceEntryScreen)),
        route(AppRoute::foodSafetyFormBuilder, "form-builder", plain,
              withQueries(screens::formBuilderScreen, {"template"})),
        route(AppRoute::foodSafetyFormBuilderEdit, "form-builder/:formId", plain,
              withPath(screens::formBuilderScreen, {{"formId", "formId"}})),
        route(AppRoute::foodSafetySiteRules, "site-rules", plain, showScreen(screens::siteRulesScreen)),
        route(AppRoute::foodSafetySetup, "setup", menu, showScreen(screens::foodSafetySetupScreen)),
        route(AppRoute::foodSafetyAutoMonitoringIntro, "auto-monitoring-intro", plain,
              showScreen(screens::autoMonitoringIntroScreen)),
    };
}

// Lists the pages below /online. The paths "new" and ":tag" under campaigns both fit the location
// campaigns/new, and the fixed one is listed first. The order pages of the storefront don't
// overlap, since the second needs one more segment.
std::vector<RouteDefinition> onlineRoutes()
{
    using enum PageKind;
    return {
        route(AppRoute::onlineCampaigns, "campaigns", menu, showScreen(screens::campaignsScreen),
              {
                  route(AppRoute::onlineCampaignNew, "new", plain, showScreen(screens::campaignCreateScreen))
                      .accepting<CampaignDraftSeed>(),
                  route(AppRoute::onlineCampaign, ":tag", plain, withPath(screens::campaignScreen, {{"tag", "tag"}})),
              }),
        route(AppRoute::onlineStorefront, "storefront", menu, showScreen(screens::onlineStorefrontScreen),
              {
                  route(AppRoute::storefrontOrder, "order", plain, showScreen(screens::storefrontOrderScreen)),
                  route(AppRoute::storefrontCategoryOrder, "order/:categoryId", plain,
                        withPath(screens::categoryProductOrderScreen, {{"categoryId", "categoryId"}})),
              }),
        route(AppRoute::onlineOrdering, "ordering", menu, showScreen(screens::onlineOrderingScreen)),
        route(AppRoute::onlinePayments, "payments", menu, showScreen(screens::onlinePaymentsScreen)),
        route(AppRoute::onlineSetup, "setup", menu, showScreen(screens::onlineSetupScreen)),
    };
}

// Lists the pages below /inventory. Stock and ingredients open the same screen and differ only in
// the facet argument, and the supplier screens are those of the food safety branch with foodSafety
// set to false. An accepting call applies to the route it is chained to: the one after the counts
// entry belongs to the counts page, not to the single count nested inside it.
std::vector<RouteDefinition> inventoryRoutes()
{
    using enum PageKind;
    return {
        route(AppRoute::inventoryStock, "stock", menu, showScreen(screens::stockListScreen, args({{"facet", "all"}})))
            .accepting<StockListPreset>(),
        route(AppRoute::inventoryIngredients, "ingredients", menu,
              showScreen(screens::stockListScreen, args({{"facet", "ingredients"}}))),
        route(AppRoute::inventoryMargins, "margins", menu,
              [](const RouteState& state) {
                  ScreenRequest described{screens::menuMarginScreen, {}};
                  // The product is optional: with a text attached the page receives it as
                  // productId, and without one the key is left out.
                  if (const auto* productId = state.attachedAs<QString>())
                      described.arguments.insert("productId", *productId);
                  return described;
              })
            .accepting<QString>(),
        route(AppRoute::inventoryFreight, "freight", plain, showScreen(screens::freightScreen)),
        route(AppRoute::inventoryExpiring, "expiring", plain, showScreen(screens::expiringScreen)),
        route(AppRoute::inventoryLocations, "locations", plain, showScreen(screens::stockLocationsScreen)),
        // The counts page opens its start sheet on a CountScopeKind it is given.
        route(AppRoute::inventoryCounts, "counts", menu, showScreen(screens::countsScreen),
              {route(AppRoute::inventoryCount, ":id", plain,
                     withPath(screens::countSessionScreen, {{"countId", "id"}}))})
            .accepting<CountScopeKind>(),
        route(AppRoute::inventorySuppliers, "suppliers", menu,
              showScreen(screens::suppliersScreen, args({{"foodSafety", false}})),
              {route(AppRoute::inventorySupplier, ":id", plain,
                     withPath(screens::supplierScreen, {{"supplierId", "id"}}))}),
        route(AppRoute::inventoryReceive, "receive", menu, showScreen(screens::receiveScreen),
              {route(AppRoute::inventoryReceiveSession, ":id", plain,
                     withPath(screens::receiveSessionScreen, {{"deliveryId", "id"}}))}),
    };
}

// Lists the operator's pages. These paths are written in full with a leading slash, because their
// shell stands at the top of the table and gives them no parent path to extend. They are siblings
// rather than nested, so each one repeats the /admin prefix.
std::vector<RouteDefinition> operatorRoutes()
{
    using enum PageKind;
    return {
        route(AppRoute::adminDashboard, "/admin", plain, showScreen(screens::adminDashboardScreen)),
        route(AppRoute::adminSites, "/admin/sites", plain, showScreen(screens::adminAllSitesScreen)),
        route(AppRoute::adminCreateSite, "/admin/sites/create", plain,
              withQueries(screens::adminCreateSiteScreen, {"accountId", "accountLabel", "copyFrom"})),
        route(AppRoute::adminSiteConfigure, "/admin/sites/:siteId/configure", plain,
              [](const RouteState& state) {
                  // The site comes from the path and is present on every visit, so it goes
                  // straight into the first arguments. /admin/sites/12/configure gives siteId the
                  // text "12".
                  ScreenRequest described{screens::adminSiteConfigureScreen,
                                          args({{"siteId", state.pathParameter("siteId")}})};
                  // The account is extra information that only some links carry. Adding it under
                  // this test keeps an absent account distinct from an empty one.
                  if (state.hasQuery("accountId"))
                      described.arguments.insert("accountId", state.query("accountId"));
                  return described;
              }),
        route(AppRoute::adminUsers, "/admin/users", plain, showScreen(screens::adminUsersScreen)),
    };
}

}  // namespace

// Puts the branches together into the top level of the tree. Each call builds a new table, so no
// routes are shared between routers. Entries here start with a slash, while the branches passed to
// them as children use relative paths.
std::vector<RouteDefinition> appRouteTable()
{
    using enum PageKind;
    std::vector<RouteDefinition> table;
    table.push_back(route(AppRoute::home, "/", menu,
                          [](const RouteState& state) {
                              ScreenRequest described{screens::posScreen, args({{"newCart", false}})};
                              // Of an attached map only openCartItem is used, and only if the key
                              // exists. The test for a null pointer comes first in the condition,
                              // so contains is never called without a map.
                              if (const auto* map = state.attachedAs<QVariantMap>();
                                  map && map->contains("openCartItem"))
                                  described.arguments.insert("openCartItem", map->value("openCartItem"));
                              return described;
                          },
                          underRoot())
                        .accepting<QVariantMap>());
    // Opens the same screen as "/" with the same fixed argument, but has no children and takes no
    // attached cart item.
    table.push_back(route(AppRoute::sell, "/sell", menu, showScreen(screens::posScreen, args({{"newCart", false}}))));
    table.push_back(route(AppRoute::help, "/help", plain, showScreen(screens::helpScreen)));
    table.push_back(route(AppRoute::foodSafety, "/food-safety", menu, showScreen(screens::foodSafetyScreen),
                          foodSafetyRoutes()));
    table.push_back(route(AppRoute::online, "/online", menu, showScreen(screens::onlineActivityScreen),
                          onlineRoutes()));
    table.push_back(route(AppRoute::inventory, "/inventory", menu, showScreen(screens::inventoryDashboardScreen),
                          inventoryRoutes()));
    // Like the sign-in shell this one adds a frame and no path, which is why it can stand beside
    // the entries that have one.
    table.push_back(shellRoute(plain, showScreen(screens::adminShell), operatorRoutes()));
    return table;
}

// The location is ignored, so every unknown address gives the same screen and message. The
// signature must still take a RouteState, since the router calls it like any other builder.
ScreenRequest notFoundScreen(const RouteState&)
{
    return {screens::notFoundScreen, args({{QStringLiteral("message"), kNotFoundMessage}})};
}

// The captured values are moved into the redirect and stay fixed for the life of this router. The
// state is passed by reference and read again at each redirect, so it has to outlive the router.
std::unique_ptr<Router> buildAppRouter(RedirectCaptured captured, GateState& state, QObject* parent)
{
    return std::make_unique<Router>(appRouteTable(), makeAppRedirect(std::move(captured), state), notFoundScreen,
                                    QStringLiteral("/"), parent);
}

}  // namespace brelvo
