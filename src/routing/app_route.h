/*
 * Holds one list of route names and expands it into the enumeration that the rest of the program
 * uses to refer to a page. The matching source file expands the same list again into strings, so a
 * value's number is also the position of its name. A route is therefore added, renamed or removed
 * in the list alone, and both expansions follow.
 */
#pragma once

#include <QString>

namespace brelvo {

// X stands for a macro the user of the list supplies; it is applied to each name in turn. Names
// must be unique and valid identifiers, since they become enumerators. The backslash has to be the
// last character of each continued line, or the list ends there.
#define BRELVO_APP_ROUTES(X)                                                                        \
    X(home) X(sell) X(carts) X(newCart) X(pay) X(tableView) X(payments) X(paymentDetail) X(cashup)  \
    X(cashupNew) X(accounting) X(accountingSettings) X(payroll) X(roster) X(help)                   \
    X(customers) X(customerAdd) X(customer) X(customerActivity) X(customerEditProfile)              \
    X(customerEditAccount) X(customerAdjustLoyalty) X(vouchers) X(voucherBatch) X(voucherDetail)    \
    X(laybys) X(laybyDetail) X(loyaltyPrograms)                                                     \
    X(products) X(productAdd) X(productEdit) X(productImport) X(menuImport) X(labels)               \
    X(settingsSales) X(settingsGeneral) X(inventorySetup) X(printers) X(registersPrinters)          \
    X(adjustments) X(registers) X(register_) X(categories) X(appearance) X(filters)                 \
    X(settingsUsers) X(settingsPermissions) X(debug) X(tables)                                      \
    X(layoutEditor)                                                                                 \
    X(reports) X(reportsDaily) X(reportsSummary) X(reportsMonthly) X(reportsAsk)                    \
    X(reportsStockChanges) X(notifications) X(advisor)                                              \
    X(account) X(otherDevices) X(selectSite) X(selectStaff)                                         \
    X(signIn) X(otp) X(signInLink) X(welcome) X(signUp) X(noAccount) X(createAccount)               \
    X(forgotPassword) X(resetPasswordOtp) X(resetPassword)                                          \
    X(foodSafety) X(foodSafetyQuickChecks) X(foodSafetyUnits) X(foodSafetyTempMonitor)              \
    X(foodSafetySensorDetail) X(foodSafetyForms) X(foodSafetyFormEntry) X(foodSafetyCategories)     \
    X(foodSafetyEntries) X(foodSafetySuppliers) X(foodSafetySupplier) X(foodSafetyReports)          \
    X(foodSafetyScheduling) X(foodSafetyFormEntryDetail) X(foodSafetyFormBuilderChat)               \
    X(foodSafetyVoiceEntry) X(foodSafetyFormBuilder) X(foodSafetyFormBuilderEdit)                   \
    X(foodSafetySiteRules) X(foodSafetySetup) X(foodSafetyAutoMonitoringIntro)                      \
    X(online) X(onlineCampaigns) X(onlineCampaignNew) X(onlineCampaign) X(onlineStorefront)         \
    X(storefrontOrder) X(storefrontCategoryOrder) X(onlineOrdering) X(onlinePayments) X(onlineSetup) \
    X(inventory) X(inventoryStock) X(inventoryIngredients) X(inventoryMargins) X(inventoryFreight)  \
    X(inventoryExpiring) X(inventoryLocations) X(inventoryCounts) X(inventoryCount)                 \
    X(inventorySuppliers) X(inventorySupplier) X(inventoryReceive) X(inventoryReceiveSession)       \
    X(adminDashboard) X(adminSites) X(adminCreateSite) X(adminSiteConfigure) X(adminUsers)

// The names of the routes. `register` is a keyword here, so its value carries a trailing "_";
// its route name is still "register".
enum class AppRoute {
#define BRELVO_ROUTE_VALUE(name) name,
    // No enumerator is given a number, so they count up from 0: home is 0, sell is 1, carts is 2.
    // The name lookup relies on that, and an explicit value here would shift it.
    BRELVO_APP_ROUTES(BRELVO_ROUTE_VALUE)
#undef BRELVO_ROUTE_VALUE
};

// A value cast from a number outside the list makes the checked array access throw
// std::out_of_range.
QString routeName(AppRoute route);      // "customerEditProfile"
// Puts a fixed prefix before the result of routeName, so register_ gives "AppRoute.register",
// without the underscore.
QString toString(AppRoute route);       // "AppRoute.customerEditProfile"

}  // namespace brelvo
