#include "routing/app_route_table.h"

#include <QDateTime>

namespace brelvo {

namespace {

RouteDefinition route(AppRoute name, QString path, PageKind page, ScreenBuilder screen,
                      std::vector<RouteDefinition> children = {})
{
    return goRoute(std::move(path), routeName(name), page, std::move(screen), std::move(children));
}

// A screen taking path parameters, each under an argument name of its own.
ScreenBuilder withPath(QString screen, QList<std::pair<QString, QString>> parameters, QVariantMap fixed = {})
{
    return [=](const RouteState& state) {
        ScreenRequest described{screen, fixed};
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
        described.arguments.insert(argument, state.query(query));
        return described;
    };
}

QVariantMap args(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap map;
    for (const auto& [key, value] : values)
        map.insert(key, value);
    return map;
}

std::optional<QDateTime> lenientDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        if (day.isValid())
            parsed = day.startOfDay();
    }
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

const QString kManualTemperaturesForm = QStringLiteral("fs_manual_temperatures_v1");

ScreenRequest formEntryScreen(const RouteState& state)
{
    const QString formId = state.pathParameter(QStringLiteral("formId"));
    const bool voice = state.query(QStringLiteral("voice")) == QStringLiteral("1");
    // Accepts a FormEntry (the record to amend) once the records model brings the type; a record
    // always opens the form itself, never the quick checks.
    if (formId == kManualTemperaturesForm)
        return {QStringLiteral("QuickChecksScreen"), args({{QStringLiteral("voice"), voice}})};
    ScreenRequest described{QStringLiteral("FormEntryScreen"),
                    args({{QStringLiteral("formId"), formId}, {QStringLiteral("voice"), voice}})};
    for (const QString& query : {QStringLiteral("copyFrom"), QStringLiteral("linkEntry")}) {
        if (state.hasQuery(query))
            described.arguments.insert(query, state.query(query));
    }
    if (const auto* prefill = state.attachedAs<QVariantMap>())
        described.arguments.insert(QStringLiteral("prefill"), *prefill);
    return described;
}

std::vector<RouteDefinition> signInRoutes()
{
    const PageKind page = PageKind::fullScreenDialog;
    return {
        route(AppRoute::signIn, "signIn", page, showScreen("UsernamePasswordSignInScreen")),
        route(AppRoute::otp, "otp", page, showScreen("OtpScreen")),
        route(AppRoute::signInLink, "link", page, withQueryText("LinkSignInScreen", "token", "t")),
        route(AppRoute::welcome, "welcome", page, showScreen("WelcomeScreen", args({{"passwordReset", false}}))),
        route(AppRoute::signUp, "sign-up", page, showScreen("SignUpScreen")),
        route(AppRoute::noAccount, "no-account", page, showScreen("NoAccountScreen")),
        route(AppRoute::createAccount, "create-account", page, showScreen("CreateAccountScreen")),
        route(AppRoute::forgotPassword, "forgot-password", page,
              showScreen("WelcomeScreen", args({{"passwordReset", true}}))),
        route(AppRoute::resetPasswordOtp, "reset-password-otp", page,
              withQueryText("ResetPasswordOtpScreen", "identifier", "identifier")),
        route(AppRoute::resetPassword, "reset-password", page, showScreen("ResetPasswordScreen")),
    };
}

std::vector<RouteDefinition> underRoot()
{
    using enum PageKind;
    std::vector<RouteDefinition> routes{
        // Selling, payments and the back office of the till
        route(AppRoute::carts, "cart", menu, withQueryText("CartsPage", "filter", "filter")),
        route(AppRoute::newCart, "cart/new", plain, showScreen("PosScreen", args({{"newCart", true}}))),
        route(AppRoute::pay, "pay", plain, showScreen("PaymentPage")),
        route(AppRoute::tableView, "tables", menu, showScreen("TablesViewScreen")),
        route(AppRoute::payments, "payments", menu, showScreen("PaymentsPage"),
              {route(AppRoute::paymentDetail, ":id", plain, withPath("PaymentsPage", {{"paymentId", "id"}}))}),
        route(AppRoute::cashup, "cashups", plain, showScreen("CashupsPage")),
        route(AppRoute::cashupNew, "cashups/add", menu, showScreen("CloseRegister")),
        route(AppRoute::accounting, "accounting", menu,
              [](const RouteState& state) {
                  ScreenRequest described{"AccountingPage", {}};
                  if (const auto date = lenientDate(state.query("date")))
                      described.arguments.insert("date", *date);
                  return described;
              },
              {route(AppRoute::accountingSettings, "settings", plain, showScreen("AccountingSettingsPage"))}),
        route(AppRoute::payroll, "payroll", menu, showScreen("PayrollScreen")),
        route(AppRoute::roster, "roster", menu, showScreen("RosterScreen")),

        // Customers, vouchers and laybys
        route(AppRoute::customers, "customers", menu, showScreen("CustomersListScreen"),
              {
                  route(AppRoute::customerAdd, "customers/add", plain, showScreen("CustomerEditProfileScreen")),
                  route(AppRoute::customer, "customers/:id", plain,
                        withPath("CustomerDetailScreen", {{"customerId", "id"}}),
                        {
                            route(AppRoute::customerActivity, "activity", plain,
                                  withPath("CustomerActivityScreen", {{"customerId", "id"}})),
                            route(AppRoute::customerEditProfile, "edit-profile", plain,
                                  withPath("CustomerEditProfileScreen", {{"customerId", "id"}})),
                            route(AppRoute::customerEditAccount, "edit-account", plain,
                                  [](const RouteState& state) {
                                      return ScreenRequest{"CustomerEditAccountScreen",
                                                        args({{"customerId", state.pathParameter("id")},
                                                              {"add", state.query("add") == "true"}})};
                                  }),
                            route(AppRoute::customerAdjustLoyalty, "adjust-loyalty", plain,
                                  withPath("CustomerAdjustLoyaltyScreen", {{"customerId", "id"}})),
                        }),
              }),
        route(AppRoute::vouchers, "vouchers", menu, showScreen("VouchersListScreen"),
              {
                  route(AppRoute::voucherBatch, "batch/:batchId", plain,
                        withPath("BulkVoucherBatchScreen", {{"batchId", "batchId"}})),
                  route(AppRoute::voucherDetail, ":id", plain, withPath("VoucherDetailScreen", {{"voucherId", "id"}})),
              }),
        route(AppRoute::laybys, "laybys", menu, showScreen("LaybysListScreen"),
              {route(AppRoute::laybyDetail, ":id", plain, withPath("LaybyDetailScreen", {{"laybyId", "id"}}))}),
        route(AppRoute::loyaltyPrograms, "settings/loyalty-programs", plain, showScreen("LoyaltyProgramsScreen")),

        // Products. The labels page accepts a list of shelf tickets once printing brings the type.
        route(AppRoute::products, "products", menu, showScreen("ProductsScreen")),
        route(AppRoute::productAdd, "products/add", plain, showScreen("ProductEditScreen")),
        route(AppRoute::productEdit, "products/:id/edit", plain, withPath("ProductEditScreen", {{"productId", "id"}})),
        route(AppRoute::productImport, "products/import", plain, showScreen("ProductImportScreen")),
        route(AppRoute::menuImport, "products/menu-import", plain, showScreen("MenuImportScreen")),
        route(AppRoute::labels, "products/labels", plain, showScreen("LabelsScreen")),

        // Settings
        route(AppRoute::settingsSales, "settings/sales", menu, showScreen("SalesSetupScreen")),
        route(AppRoute::settingsGeneral, "settings/general", menu, showScreen("GeneralSettingsPage")),
        route(AppRoute::inventorySetup, "settings/inventory", menu, showScreen("InventorySetupScreen")),
        route(AppRoute::printers, "settings/printers", plain, showScreen("PrintersPage")),
        route(AppRoute::registersPrinters, "settings/registers-printers", plain, showScreen("RegistersPrintersScreen")),
        route(AppRoute::adjustments, "settings/adjustments", plain, showScreen("AdjustmentsPage")),
        route(AppRoute::registers, "settings/registers", plain, showScreen("RegistersPage")),
        route(AppRoute::register_, "settings/registers/:id", plain, withPath("RegisterScreen", {{"registerId", "id"}})),
        route(AppRoute::categories, "settings/categories", plain, showScreen("CategoriesPage")),
        route(AppRoute::appearance, "settings/appearance", plain, showScreen("AppearanceScreen")),
        route(AppRoute::filters, "settings/filters", plain, showScreen("FiltersPage")),
        route(AppRoute::settingsUsers, "settings/users", menu, showScreen("UsersPage")),
        route(AppRoute::settingsPermissions, "settings/permissions", plain, showScreen("PermissionsSettingsPage")),
        route(AppRoute::debug, "settings/debug", plain, showScreen("DebugPage")),
        route(AppRoute::tables, "settings/tables", plain, showScreen("TablesScreen")),

        // Reports, notices and advice
        route(AppRoute::reports, "reports", menu, showScreen("SalesReportsScreen", args({{"tab", "daily"}}))),
        route(AppRoute::reportsDaily, "reports/daily", plain, showScreen("SalesReportsScreen", args({{"tab", "daily"}}))),
        route(AppRoute::reportsSummary, "reports/summary", plain,
              showScreen("SalesReportsScreen", args({{"tab", "summary"}}))),
        route(AppRoute::reportsMonthly, "reports/monthly", plain,
              showScreen("SalesReportsScreen", args({{"tab", "revenue"}}))),
        route(AppRoute::reportsAsk, "reports/ask", plain, showScreen("SalesReportsScreen", args({{"tab", "ask"}}))),
        route(AppRoute::reportsStockChanges, "reports/stock-changes", plain, showScreen("StockChangesReportScreen")),
        route(AppRoute::notifications, "notifications", menu, showScreen("NotificationCenterScreen")),
        route(AppRoute::advisor, "advisor", plain, showScreen("BriefingScreen")),

        // Account, site and staff
        route(AppRoute::account, "account", menuDialog, showScreen("MyAccountScreen")),
        route(AppRoute::otherDevices, "other-devices", menu, showScreen("OtherDevicesScreen")),
        route(AppRoute::selectSite, "selectSite", plain, showScreen("SiteSelectScreen")),
        route(AppRoute::selectStaff, "selectStaff", dialog,
              withQueryText("PinCodeDialog", "from", "from", args({{"lockedPin", true}}))),
    };
    routes.push_back(shellRoute(fullScreenDialog, showScreen("AuthShell"), signInRoutes()));
    return routes;
}

std::vector<RouteDefinition> foodSafetyRoutes()
{
    using enum PageKind;
    // The sensor page accepts a SensorWithReading and the entry page a FormEntry once the
    // food-safety model brings those types.
    return {
        route(AppRoute::foodSafetyQuickChecks, "quick-checks", plain,
              showScreen("QuickChecksScreen", args({{"voice", false}}))),
        route(AppRoute::foodSafetyUnits, "units", plain, showScreen("UnitsManagementScreen")),
        route(AppRoute::foodSafetyTempMonitor, "temp-monitor", menu,
              showScreen("TempMonitoringDashboardScreen", args({{"accountButton", false}})),
              {route(AppRoute::foodSafetySensorDetail, "sensor/:sensorId", plain,
                     withPath("SensorDetailScreen", {{"sensorId", "sensorId"}}))}),
        route(AppRoute::foodSafetyForms, "forms", menu, showScreen("FormsListScreen"),
              {route(AppRoute::foodSafetyFormEntry, ":formId", plain, formEntryScreen).accepting<QVariantMap>()}),
        route(AppRoute::foodSafetyCategories, "categories", plain, showScreen("CategoryEditorScreen")),
        route(AppRoute::foodSafetyEntries, "entries", menu, showScreen("EntriesScreen")),
        route(AppRoute::foodSafetySuppliers, "suppliers", menu,
              showScreen("SuppliersScreen", args({{"foodSafety", true}})),
              {route(AppRoute::foodSafetySupplier, ":id", plain, withPath("SupplierScreen", {{"supplierId", "id"}}))}),
        route(AppRoute::foodSafetyReports, "reports", menu, showScreen("ReportsScreen")),
        route(AppRoute::foodSafetyScheduling, "scheduling", menu, showScreen("SchedulingScreen")),
        route(AppRoute::foodSafetyFormEntryDetail, "entry/:entryId", plain,
              withPath("FormEntryDetailScreen", {{"entryId", "entryId"}})),
        route(AppRoute::foodSafetyFormBuilderChat, "build-with-ai", plain, showScreen("FormBuilderChatScreen")),
        route(AppRoute::foodSafetyVoiceEntry, "voice-entry", plain, showScreen("VoiceEntryScreen")),
        route(AppRoute::foodSafetyFormBuilder, "form-builder", plain, withQueries("FormBuilderScreen", {"template"})),
        route(AppRoute::foodSafetyFormBuilderEdit, "form-builder/:formId", plain,
              withPath("FormBuilderScreen", {{"formId", "formId"}})),
        route(AppRoute::foodSafetySiteRules, "site-rules", plain, showScreen("SiteRulesScreen")),
        route(AppRoute::foodSafetySetup, "setup", menu, showScreen("FoodSafetySetupScreen")),
        route(AppRoute::foodSafetyAutoMonitoringIntro, "auto-monitoring-intro", plain,
              showScreen("AutoMonitoringIntroScreen")),
    };
}

std::vector<RouteDefinition> onlineRoutes()
{
    using enum PageKind;
    // The new-campaign page accepts a CampaignDraftSeed once online ordering brings the type.
    return {
        route(AppRoute::onlineCampaigns, "campaigns", menu, showScreen("CampaignsScreen"),
              {
                  route(AppRoute::onlineCampaignNew, "new", plain, showScreen("CampaignCreateScreen")),
                  route(AppRoute::onlineCampaign, ":tag", plain, withPath("CampaignScreen", {{"tag", "tag"}})),
              }),
        route(AppRoute::onlineStorefront, "storefront", menu, showScreen("OnlineStorefrontScreen"),
              {
                  route(AppRoute::storefrontOrder, "order", plain, showScreen("StorefrontOrderScreen")),
                  route(AppRoute::storefrontCategoryOrder, "order/:categoryId", plain,
                        withPath("CategoryProductOrderScreen", {{"categoryId", "categoryId"}})),
              }),
        route(AppRoute::onlineOrdering, "ordering", menu, showScreen("OnlineOrderingScreen")),
        route(AppRoute::onlinePayments, "payments", menu, showScreen("OnlinePaymentsScreen")),
        route(AppRoute::onlineSetup, "setup", menu, showScreen("OnlineSetupScreen")),
    };
}

std::vector<RouteDefinition> inventoryRoutes()
{
    using enum PageKind;
    // The stock list accepts a StockListPreset and the counts page a CountScopeKind once the
    // stock screens bring those types.
    return {
        route(AppRoute::inventoryStock, "stock", menu, showScreen("StockListScreen", args({{"facet", "all"}}))),
        route(AppRoute::inventoryIngredients, "ingredients", menu,
              showScreen("StockListScreen", args({{"facet", "ingredients"}}))),
        route(AppRoute::inventoryMargins, "margins", menu,
              [](const RouteState& state) {
                  ScreenRequest described{"MenuMarginScreen", {}};
                  if (const auto* productId = state.attachedAs<QString>())
                      described.arguments.insert("productId", *productId);
                  return described;
              })
            .accepting<QString>(),
        route(AppRoute::inventoryFreight, "freight", plain, showScreen("FreightScreen")),
        route(AppRoute::inventoryExpiring, "expiring", plain, showScreen("ExpiringScreen")),
        route(AppRoute::inventoryLocations, "locations", plain, showScreen("StockLocationsScreen")),
        route(AppRoute::inventoryCounts, "counts", menu, showScreen("CountsScreen"),
              {route(AppRoute::inventoryCount, ":id", plain, withPath("CountSessionScreen", {{"countId", "id"}}))}),
        route(AppRoute::inventorySuppliers, "suppliers", menu,
              showScreen("SuppliersScreen", args({{"foodSafety", false}})),
              {route(AppRoute::inventorySupplier, ":id", plain, withPath("SupplierScreen", {{"supplierId", "id"}}))}),
        route(AppRoute::inventoryReceive, "receive", menu, showScreen("ReceiveScreen"),
              {route(AppRoute::inventoryReceiveSession, ":id", plain,
                     withPath("ReceiveSessionScreen", {{"deliveryId", "id"}}))}),
    };
}

std::vector<RouteDefinition> operatorRoutes()
{
    using enum PageKind;
    return {
        route(AppRoute::adminDashboard, "/admin", plain, showScreen("AdminDashboardScreen")),
        route(AppRoute::adminSites, "/admin/sites", plain, showScreen("AdminAllSitesScreen")),
        route(AppRoute::adminCreateSite, "/admin/sites/create", plain,
              withQueries("AdminCreateSiteScreen", {"accountId", "accountLabel", "copyFrom"})),
        route(AppRoute::adminSiteConfigure, "/admin/sites/:siteId/configure", plain,
              [](const RouteState& state) {
                  ScreenRequest described{"AdminSiteConfigureScreen", args({{"siteId", state.pathParameter("siteId")}})};
                  if (state.hasQuery("accountId"))
                      described.arguments.insert("accountId", state.query("accountId"));
                  return described;
              }),
        route(AppRoute::adminUsers, "/admin/users", plain, showScreen("AdminUsersScreen")),
    };
}

}  // namespace

std::vector<RouteDefinition> appRouteTable()
{
    using enum PageKind;
    std::vector<RouteDefinition> table;
    table.push_back(route(AppRoute::home, "/", menu,
                          [](const RouteState& state) {
                              ScreenRequest described{"PosScreen", args({{"newCart", false}})};
                              if (const auto* map = state.attachedAs<QVariantMap>();
                                  map && map->contains("openCartItem"))
                                  described.arguments.insert("openCartItem", map->value("openCartItem"));
                              return described;
                          },
                          underRoot())
                        .accepting<QVariantMap>());
    table.push_back(route(AppRoute::sell, "/sell", menu, showScreen("PosScreen", args({{"newCart", false}}))));
    table.push_back(route(AppRoute::help, "/help", plain, showScreen("HelpScreen")));
    table.push_back(route(AppRoute::foodSafety, "/food-safety", menu, showScreen("FoodSafetyScreen"), foodSafetyRoutes()));
    table.push_back(route(AppRoute::online, "/online", menu, showScreen("OnlineActivityScreen"), onlineRoutes()));
    table.push_back(route(AppRoute::inventory, "/inventory", menu, showScreen("InventoryDashboardScreen"),
                          inventoryRoutes()));
    table.push_back(shellRoute(plain, showScreen("AdminShell"), operatorRoutes()));
    return table;
}

ScreenRequest notFoundScreen(const RouteState&)
{
    return {QStringLiteral("NotFoundScreen"), args({{QStringLiteral("message"), kNotFoundMessage}})};
}

std::unique_ptr<Router> buildAppRouter(RedirectCaptured captured, GateState& state, QObject* parent)
{
    return std::make_unique<Router>(appRouteTable(), makeAppRedirect(std::move(captured), state), notFoundScreen,
                                    QStringLiteral("/"), parent);
}

}  // namespace brelvo
