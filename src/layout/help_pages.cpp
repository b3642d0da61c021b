/*
 * Builds addresses on the help site and hands them to the system browser. A route name is looked
 * up in a fixed table, while searches and groups are appended directly to the same base address,
 * so that base has to end in a slash. Opening is a separate asynchronous step that ends either in
 * the browser or with the address on the clipboard.
 */
#include "layout/help_pages.h"

#include "build_stamp_values.h"
#include "utils/url_opener.h"

#include <QHash>
#include <QUrl>

namespace brelvo {

namespace {

// Several screens share a page.
const QHash<QString, QString>& helpPaths()
{
    // Built on the first call and kept for the rest of the process, so iterators into it stay
    // valid between calls. The paths carry no slash at either end, because helpUrlFor adds the
    // closing one.
    static const QHash<QString, QString> paths{
        {"home", "sales/sell"},
        {"sell", "sales/sell"},
        {"pay", "sales/sell/split-the-bill"},
        {"carts", "sales/orders"},
        {"tableView", "sales/tables"},
        {"payments", "sales/payments"},
        {"cashupNew", "sales/register"},
        {"customers", "sales/customers"},
        {"vouchers", "sales/vouchers"},
        {"laybys", "sales/laybys"},
        {"products", "sales/products"},
        {"menuImport", "sales/products/menu-import"},
        {"productEdit", "sales/products"},
        {"labels", "sales/products/labels"},
        {"online", "online"},
        {"onlineCampaigns", "online/campaigns"},
        {"onlineStorefront", "online/storefront"},
        {"storefrontOrder", "online/storefront/display-order"},
        {"onlineOrdering", "online/ordering"},
        {"onlinePayments", "online/payments"},
        {"onlineSetup", "online/setup"},
        {"reports", "sales/reports"},
        {"accounting", "sales/bookkeeping"},
        {"accountingSettings", "sales/bookkeeping/xero-setup"},
        {"settingsSales", "sales/setup"},
        {"tables", "sales/setup/tables"},
        {"registers", "sales/setup/registers"},
        {"registersPrinters", "sales/setup/registers-printers"},
        {"foodSafety", "food-safety"},
        {"foodSafetyForms", "food-safety/forms"},
        {"foodSafetyEntries", "food-safety/records"},
        {"foodSafetyScheduling", "food-safety/schedules"},
        {"foodSafetyQuickChecks", "food-safety/temperature"},
        {"foodSafetyTempMonitor", "food-safety/temperature/sensors"},
        {"foodSafetyReports", "food-safety/reports"},
        {"foodSafetySetup", "food-safety/setup"},
        {"foodSafetyUnits", "food-safety/setup/units"},
        {"inventory", "inventory"},
        {"inventoryStock", "inventory/stock"},
        {"inventoryReceive", "inventory/receive"},
        {"inventorySuppliers", "inventory/suppliers"},
        {"inventorySupplier", "inventory/suppliers"},
        {"foodSafetySuppliers", "food-safety/suppliers"},
        {"foodSafetySupplier", "food-safety/suppliers"},
        {"inventoryReceiveSession", "inventory/receive/delivery"},
        {"inventoryIngredients", "inventory/stock/ingredients"},
        {"inventoryCounts", "inventory/stocktake"},
        {"inventoryCount", "inventory/stocktake/count"},
        {"inventoryMargins", "inventory/margins"},
        {"inventoryFreight", "inventory/margins/freight"},
        {"inventoryExpiring", "inventory/expiring"},
        {"inventorySetup", "inventory/setup"},
        {"inventoryLocations", "inventory/setup"},
        {"settingsUsers", "staff"},
        {"roster", "staff/roster"},
        {"payroll", "staff/timesheets"},
        {"notifications", "staff/audit-history"},
        {"account", "account"},
        {"otherDevices", "account/other-devices"},
        {"settingsGeneral", "account/site-settings"},
        {"advisor", "advisor"},
    };
    return paths;
}

}  // namespace

QString helpSiteBaseUrl() { return QStringLiteral(BRELVO_HELP_SITE_BASE_URL); }

std::optional<QString> helpUrlFor(const QString& routeName)
{
    const auto found = helpPaths().constFind(routeName);
    if (found == helpPaths().constEnd())
        return std::nullopt;
    // For "pay" this gives the base followed by "sales/sell/split-the-bill/".
    return helpSiteBaseUrl() + *found + u'/';
}

QString helpSearchUrl(const QString& query)
{
    // Form encoding: a blank is "+", and a "+" typed by the user is escaped like any other sign.
    const QByteArray encoded = QUrl::toPercentEncoding(query).replace("%20", "+");
    // A query of "fish + chips" ends up as "?q=fish+%2B+chips". A typed "%20" is not mistaken for
    // a blank, because its percent sign has already become "%25".
    return helpSiteBaseUrl() + QStringLiteral("?q=") + QString::fromLatin1(encoded);
}

QString helpGroupUrl(const QString& group) { return helpSiteBaseUrl() + group + u'/'; }

// The address and the notice are taken by value so that they live in the coroutine while it waits.
// The opener is only a reference and must outlive the task.
QCoro::Task<void> openHelpUrl(QString address, UrlOpener& opener, HelpNotice notice)
{
    const QUrl url(address, QUrl::StrictMode);
    // A relative text such as "sales/sell" parses as a valid URL but has no scheme, so the second
    // test sends it to the clipboard.
    if (url.isValid() && !url.scheme().isEmpty()) {
        try {
            QCoro::Task<bool> opening = opener.openExternal(url);
            if (co_await opening)
                co_return;
        } catch (...) {
            // Falls through to the clipboard, as a refusal does.
        }
    }
    // Reached after a failed parse, a false from the opener or an exception. The text is copied
    // exactly as it was passed in.
    opener.copyToClipboard(address);
    // Calling an empty std::function would throw, so a caller that gave no notice gets just the
    // copy.
    if (notice)
        notice(noBrowserNotice, noBrowserNoticeTime);
}

}  // namespace brelvo
