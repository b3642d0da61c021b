/*
 * Holds string constants and no logic. Being inline, each constant is one object shared by the
 * source files that include the header. Every value is its constant's own name with a capital
 * first letter, so distinct constants carry distinct strings; a line copied with its old string
 * would still compile and leave two constants with one value. ScreenRegistrar takes such a string
 * with a factory for a screen, a frame or a part, and the type here is QString for all three, so
 * the compiler does not notice a name given to the wrong one. Adding a constant registers nothing
 * by itself.
 */
#pragma once

#include <QString>

// The names of the screens, frames and parts that the route table asks for and the screen
// registry builds. Routes and registrations use these, so a name cannot be mistyped on one side
// and show a placeholder for ever.
namespace brelvo::screens {

// Selling, payments and the back office of the till
inline const QString posScreen = QStringLiteral("PosScreen");
// QStringLiteral lays the characters out at compile time, so these constants need no heap
// allocation and a copy shares the same data. They are still objects rather than literals, so they
// cannot serve as case labels.
inline const QString cartsPage = QStringLiteral("CartsPage");
// One letter apart from paymentsPage below. Both are plain QStrings, so a mix-up compiles and
// shows only when the other page opens.
inline const QString paymentPage = QStringLiteral("PaymentPage");
// Distinct from tablesScreen, which stands under the settings: the two strings are separate names
// and need a registration each.
inline const QString tablesViewScreen = QStringLiteral("TablesViewScreen");
inline const QString paymentsPage = QStringLiteral("PaymentsPage");
inline const QString cashupsPage = QStringLiteral("CashupsPage");
inline const QString closeRegister = QStringLiteral("CloseRegister");
inline const QString accountingPage = QStringLiteral("AccountingPage");
// Kept beside accountingPage rather than under the settings heading. The headings only order the
// list for readers, so moving a constant between groups changes nothing at run time.
inline const QString accountingSettingsPage = QStringLiteral("AccountingSettingsPage");
inline const QString payrollScreen = QStringLiteral("PayrollScreen");
inline const QString rosterScreen = QStringLiteral("RosterScreen");
inline const QString helpScreen = QStringLiteral("HelpScreen");

// Customers, vouchers and laybys
inline const QString customersListScreen = QStringLiteral("CustomersListScreen");
inline const QString customerEditProfileScreen = QStringLiteral("CustomerEditProfileScreen");
inline const QString customerDetailScreen = QStringLiteral("CustomerDetailScreen");
inline const QString customerActivityScreen = QStringLiteral("CustomerActivityScreen");
// Separate from customerEditProfileScreen above: editing the profile and editing the account are
// two names, and neither falls back to the other.
inline const QString customerEditAccountScreen = QStringLiteral("CustomerEditAccountScreen");
inline const QString customerAdjustLoyaltyScreen = QStringLiteral("CustomerAdjustLoyaltyScreen");
inline const QString vouchersListScreen = QStringLiteral("VouchersListScreen");
inline const QString bulkVoucherBatchScreen = QStringLiteral("BulkVoucherBatchScreen");
inline const QString voucherDetailScreen = QStringLiteral("VoucherDetailScreen");
inline const QString laybysListScreen = QStringLiteral("LaybysListScreen");
inline const QString laybyDetailScreen = QStringLiteral("LaybyDetailScreen");
inline const QString loyaltyProgramsScreen = QStringLiteral("LoyaltyProgramsScreen");

// Products
inline const QString productsScreen = QStringLiteral("ProductsScreen");
inline const QString productEditScreen = QStringLiteral("ProductEditScreen");
inline const QString productImportScreen = QStringLiteral("ProductImportScreen");
inline const QString menuImportScreen = QStringLiteral("MenuImportScreen");
inline const QString labelsScreen = QStringLiteral("LabelsScreen");

// Settings
inline const QString salesSetupScreen = QStringLiteral("SalesSetupScreen");
inline const QString generalSettingsPage = QStringLiteral("GeneralSettingsPage");
inline const QString inventorySetupScreen = QStringLiteral("InventorySetupScreen");
inline const QString printersPage = QStringLiteral("PrintersPage");
// Names registers and printers together, while printersPage and registersPage each have a constant
// of their own. The three strings are unrelated to the program, so a builder added for one does
// not serve the others.
inline const QString registersPrintersScreen = QStringLiteral("RegistersPrintersScreen");
inline const QString adjustmentsPage = QStringLiteral("AdjustmentsPage");
inline const QString registersPage = QStringLiteral("RegistersPage");
// The singular beside the plural registersPage; check the ending when a route or registration
// picks one of them.
inline const QString registerScreen = QStringLiteral("RegisterScreen");
inline const QString categoriesPage = QStringLiteral("CategoriesPage");
inline const QString appearanceScreen = QStringLiteral("AppearanceScreen");
inline const QString filtersPage = QStringLiteral("FiltersPage");
inline const QString usersPage = QStringLiteral("UsersPage");
inline const QString permissionsSettingsPage = QStringLiteral("PermissionsSettingsPage");
inline const QString debugPage = QStringLiteral("DebugPage");
inline const QString tablesScreen = QStringLiteral("TablesScreen");
inline const QString layoutEditorScreen = QStringLiteral("LayoutEditorScreen");

// Reports, notices and advice
inline const QString salesReportsScreen = QStringLiteral("SalesReportsScreen");
inline const QString stockChangesReportScreen = QStringLiteral("StockChangesReportScreen");
inline const QString notificationCenterScreen = QStringLiteral("NotificationCenterScreen");
inline const QString briefingScreen = QStringLiteral("BriefingScreen");

// Account, site and staff
inline const QString myAccountScreen = QStringLiteral("MyAccountScreen");
inline const QString otherDevicesScreen = QStringLiteral("OtherDevicesScreen");
inline const QString siteSelectScreen = QStringLiteral("SiteSelectScreen");
// The ending differs from the Screen and Page names, but nothing in this header acts on it: the
// value is a name like the rest.
inline const QString pinCodeDialog = QStringLiteral("PinCodeDialog");

// Signing in, inside the sign-in frame
inline const QString authShell = QStringLiteral("AuthShell");
// This and the names that follow in the group are for pages inside the frame. A frame's factory is
// handed the nested stack as a widget, whereas a screen's factory gets a RouteState instead, so
// authShell and these names belong to different register calls.
inline const QString usernamePasswordSignInScreen = QStringLiteral("UsernamePasswordSignInScreen");
inline const QString otpScreen = QStringLiteral("OtpScreen");
inline const QString linkSignInScreen = QStringLiteral("LinkSignInScreen");
inline const QString welcomeScreen = QStringLiteral("WelcomeScreen");
inline const QString signUpScreen = QStringLiteral("SignUpScreen");
inline const QString noAccountScreen = QStringLiteral("NoAccountScreen");
inline const QString createAccountScreen = QStringLiteral("CreateAccountScreen");
// Not the same name as otpScreen above, so the code step of a password reset can have a builder of
// its own.
inline const QString resetPasswordOtpScreen = QStringLiteral("ResetPasswordOtpScreen");
inline const QString resetPasswordScreen = QStringLiteral("ResetPasswordScreen");

// Food safety
inline const QString foodSafetyScreen = QStringLiteral("FoodSafetyScreen");
inline const QString quickChecksScreen = QStringLiteral("QuickChecksScreen");
inline const QString unitsManagementScreen = QStringLiteral("UnitsManagementScreen");
inline const QString tempMonitoringDashboardScreen = QStringLiteral("TempMonitoringDashboardScreen");
inline const QString sensorDetailScreen = QStringLiteral("SensorDetailScreen");
inline const QString formsListScreen = QStringLiteral("FormsListScreen");
inline const QString formEntryScreen = QStringLiteral("FormEntryScreen");
// Belongs to the food safety group; categoriesPage, under the settings, is another name.
inline const QString categoryEditorScreen = QStringLiteral("CategoryEditorScreen");
inline const QString entriesScreen = QStringLiteral("EntriesScreen");
// The wording is general but the group is food safety; the sales reports go by salesReportsScreen.
inline const QString reportsScreen = QStringLiteral("ReportsScreen");
inline const QString schedulingScreen = QStringLiteral("SchedulingScreen");
// Three close names meet in this group: entriesScreen, formEntryScreen and this one. Each is
// matched as a whole string, so the shared beginning of the last two has no meaning to the code.
inline const QString formEntryDetailScreen = QStringLiteral("FormEntryDetailScreen");
inline const QString formBuilderChatScreen = QStringLiteral("FormBuilderChatScreen");
inline const QString voiceEntryScreen = QStringLiteral("VoiceEntryScreen");
// Shares its beginning with formBuilderChatScreen, yet is a full name in itself and not a prefix
// that covers both.
inline const QString formBuilderScreen = QStringLiteral("FormBuilderScreen");
inline const QString siteRulesScreen = QStringLiteral("SiteRulesScreen");
inline const QString foodSafetySetupScreen = QStringLiteral("FoodSafetySetupScreen");
inline const QString autoMonitoringIntroScreen = QStringLiteral("AutoMonitoringIntroScreen");

// Suppliers: food safety and inventory show the same screens
inline const QString suppliersScreen = QStringLiteral("SuppliersScreen");
// One constant for both areas means one string to register, and changing it affects the food
// safety routes and the inventory routes alike.
inline const QString supplierScreen = QStringLiteral("SupplierScreen");

// Online
inline const QString onlineActivityScreen = QStringLiteral("OnlineActivityScreen");
inline const QString campaignsScreen = QStringLiteral("CampaignsScreen");
inline const QString campaignCreateScreen = QStringLiteral("CampaignCreateScreen");
// Singular, next to campaignsScreen and campaignCreateScreen: three names for three builders.
inline const QString campaignScreen = QStringLiteral("CampaignScreen");
inline const QString onlineStorefrontScreen = QStringLiteral("OnlineStorefrontScreen");
inline const QString storefrontOrderScreen = QStringLiteral("StorefrontOrderScreen");
inline const QString categoryProductOrderScreen = QStringLiteral("CategoryProductOrderScreen");
inline const QString onlineOrderingScreen = QStringLiteral("OnlineOrderingScreen");
inline const QString onlinePaymentsScreen = QStringLiteral("OnlinePaymentsScreen");
inline const QString onlineSetupScreen = QStringLiteral("OnlineSetupScreen");

// Inventory
inline const QString inventoryDashboardScreen = QStringLiteral("InventoryDashboardScreen");
inline const QString stockListScreen = QStringLiteral("StockListScreen");
inline const QString menuMarginScreen = QStringLiteral("MenuMarginScreen");
inline const QString freightScreen = QStringLiteral("FreightScreen");
inline const QString expiringScreen = QStringLiteral("ExpiringScreen");
inline const QString stockLocationsScreen = QStringLiteral("StockLocationsScreen");
inline const QString countsScreen = QStringLiteral("CountsScreen");
// A session has its own name apart from countsScreen, the same pairing as receiveSessionScreen and
// receiveScreen below.
inline const QString countSessionScreen = QStringLiteral("CountSessionScreen");
inline const QString receiveScreen = QStringLiteral("ReceiveScreen");
inline const QString receiveSessionScreen = QStringLiteral("ReceiveSessionScreen");

// The operators' pages, inside their frame
inline const QString adminShell = QStringLiteral("AdminShell");
// Like the sign-in pages, these are names for pages within a frame; adminShell above is the
// frame's own name and takes a FrameFactory.
inline const QString adminDashboardScreen = QStringLiteral("AdminDashboardScreen");
inline const QString adminAllSitesScreen = QStringLiteral("AdminAllSitesScreen");
inline const QString adminCreateSiteScreen = QStringLiteral("AdminCreateSiteScreen");
inline const QString adminSiteConfigureScreen = QStringLiteral("AdminSiteConfigureScreen");
inline const QString adminUsersScreen = QStringLiteral("AdminUsersScreen");

// The shell's own
inline const QString notFoundScreen = QStringLiteral("NotFoundScreen");
// A part's factory receives only a map of arguments and a parent, with no ScreenRequest or
// RouteState, so the menu cannot learn the current route from its factory call.
inline const QString mainNav = QStringLiteral("MainNav");   // the menu, a part of the menu shell

}  // namespace brelvo::screens
