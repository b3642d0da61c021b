#include "app/feature_modules.h"
#include "common_widgets/product_image.h"
#include "features/customers/services/laybys/layby_orders_hooks.h"
#include "features/customers/ui/customer_order_hooks.h"
#include "features/customers/ui/customer_print_hooks.h"
#include "features/food_safety/ui/forms/form_builder_schedules.h"
#include "features/inventory/services/stock/stock_labels_hooks.h"
#include "features/pos/services/cart_printer_service/network_cart_printer_service.h"
#include "features/pos/ui/till_hooks.h"
#include "features/print/services/setup/print_setup_hooks.h"
#include "features/print/services/setup/register_test.h"
#include "features/print/ui/registers/register_actions_hooks.h"
#include "features/products/services/product_form_hooks.h"
#include "features/products/services/product_stock.h"
#include "features/products/ui/edit/product_edit_hooks.h"
#include "features/products/ui/options/product_options_hooks.h"
#include "features/ai/ui/reporting/reporting_chat_screen.h"
#include "features/settings/ui/desktop_image_picker.h"
#include "features/settings/ui/reports/sales_reports_screen.h"
#include "features/tables/services/tables_till_hooks.h"
#include "routing/app_route_table.h"
#include "routing/screen_names.h"

#include <QSet>
#include <QTabBar>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The screens that routes name but no feature builds yet; they show a placeholder. A feature that
// builds one registers it in its module and takes it off this list.
const QSet<QString>& notBuiltYet()
{
    using namespace screens;
    static const QSet<QString> names;
    return names;
}

struct RouteScreen {
    QString route;   // the route's name, or the first child's for a shell
    QString screen;
    bool frame;
};

// The screen of every route of the table, asked with an empty state. Only the form entry picks
// its screen by its location, and the other one it picks, the quick checks, has a route too.
void collect(const std::vector<RouteDefinition>& routes, QList<RouteScreen>& into)
{
    for (const RouteDefinition& route : routes) {
        const bool shell = route.kind == RouteDefinition::Kind::shell;
        const QString name = shell && !route.children.empty() ? route.children.front().name : route.name;
        into.push_back({name, route.screen(RouteState{}).screen, shell});
        collect(route.children, into);
    }
}

TEST(FeatureModules, EveryRoutesScreenIsRegisteredByAModuleOrKnownToBeNotBuiltYet)
{
    ProviderContainer container;
    const std::unique_ptr<ScreenRegistry> registry = makeModuleScreenRegistry(container, featureModules());
    QList<RouteScreen> routes;
    collect(appRouteTable(), routes);

    QSet<QString> shown;
    for (const RouteScreen& route : routes) {
        shown.insert(route.screen);
        const bool registered = route.frame ? registry->hasFrame(route.screen) : registry->hasScreen(route.screen);
        EXPECT_TRUE(registered || notBuiltYet().contains(route.screen))
            << "route " << route.route.toStdString() << " shows " << route.screen.toStdString()
            << ", which no module registers and which is not listed as not built yet";
    }
    for (const QString& name : notBuiltYet()) {
        EXPECT_TRUE(shown.contains(name)) << name.toStdString() << " is listed as not built yet but no route shows it";
        EXPECT_FALSE(registry->hasScreen(name) || registry->hasFrame(name))
            << name.toStdString() << " is registered: take it off the list of screens not built yet";
    }
    EXPECT_TRUE(registry->hasScreen(notFoundScreen(RouteState{}).screen));
}

// A hook left at its plain default in the app silently loses what the feature above gives: the
// till's payments, a terminal's slip on receipts, the register test's terminal check, stored
// photos, the till's option controls, the image picker of category covers and storefront images,
// the product form's stock, favourites, barcodes, labels and wastage dialog, the printer setup's
// test label and register switch, the tables' moves at
// the till, the till's update banner, the customer screens' statements, the form builder's schedule
// editor.
TEST(FeatureModules, TheModulesFillTheHooksOfTheFeaturesBelowThem)
{
    std::vector<Override> overrides;
    callModules<&FeatureModule::addOverrides>(featureModules(), overrides);
    ProviderContainer container(std::move(overrides));
    const TillPayments& payments = container.read(tillPaymentsProvider);
    EXPECT_NE(payments.startPayment.target_type(), TillPayments::defaults().startPayment.target_type());
    EXPECT_NE(payments.checkPendingPayment.target_type(), TillPayments::defaults().checkPendingPayment.target_type());
    EXPECT_TRUE(container.read(terminalReceiptTextProvider));
    EXPECT_EQ(container.read(registerTerminalCheckProvider).name(QStringLiteral("windcave")), "Windcave");
    EXPECT_TRUE(container.read(storedPhotoReadProvider));
    EXPECT_NO_THROW(container.read(modButtonFactoryProvider));
    EXPECT_NO_THROW(container.read(editOptionDialogFactoryProvider));
    EXPECT_NE(dynamic_cast<DesktopImagePicker*>(&container.read(imagePickerProvider)), nullptr);
    EXPECT_EQ(dynamic_cast<NoProductStock*>(&container.read(productStockProvider)), nullptr);
    EXPECT_TRUE(container.read(createScheduleDialogProvider)) << "the form builder's \"New schedule with this form\"";
    ProviderContainer plain;
    EXPECT_NE(container.read(makeFreeBarcodeProvider).target_type(), plain.read(makeFreeBarcodeProvider).target_type());
    EXPECT_NE(container.read(openProductLabelsProvider).target_type(), plain.read(openProductLabelsProvider).target_type());
    EXPECT_NE(container.read(openStockLabelsProvider).target_type(), plain.read(openStockLabelsProvider).target_type());
    EXPECT_NE(container.read(toggleFavoriteProductProvider).target_type(),
              plain.read(toggleFavoriteProductProvider).target_type());
    EXPECT_NE(container.read(logWastageDialogProvider).target_type(), plain.read(logWastageDialogProvider).target_type());
    EXPECT_NE(container.read(printTestLabelProvider).target_type(), plain.read(printTestLabelProvider).target_type());
    using RegisterAction = QCoro::Task<void> (*)(QWidget*, ProviderContainer&, Register);
    const RegisterAction* switching = container.read(registerActionsProvider).switchThisDevice.target<RegisterAction>();
    ASSERT_NE(switching, nullptr);
    EXPECT_NE(*switching, *RegisterActions::defaults().switchThisDevice.target<RegisterAction>());
    const RegisterActions& registerActions = container.read(registerActionsProvider);
    const RegisterActions registerDefaults = RegisterActions::defaults();
    EXPECT_NE(*registerActions.deleteRegister.target<RegisterAction>(),
              *registerDefaults.deleteRegister.target<RegisterAction>());
    EXPECT_NE(*registerActions.showTerminalSetup.target<RegisterAction>(),
              *registerDefaults.showTerminalSetup.target<RegisterAction>());
    EXPECT_NE(registerActions.showAddRegisterDialog.target_type(), registerDefaults.showAddRegisterDialog.target_type());
    EXPECT_NE(registerActions.disconnectPaymentApi.target_type(), registerDefaults.disconnectPaymentApi.target_type());
    const TablesTill& tables = container.read(tablesTillProvider);
    const TablesTill tablesPlain = TablesTill::defaults();
    EXPECT_NE(tables.resetCurrentCart.target_type(), tablesPlain.resetCurrentCart.target_type());
    EXPECT_NE(tables.setTable.target_type(), tablesPlain.setTable.target_type());
    EXPECT_NE(tables.openToPay.target_type(), tablesPlain.openToPay.target_type());
    EXPECT_NE(tables.startPayment.target_type(), tablesPlain.startPayment.target_type());
    const LaybyOrders& orders = container.read(laybyOrdersProvider);
    EXPECT_NE(orders.fetchCart.target_type(), LaybyOrders::defaults().fetchCart.target_type());
    EXPECT_NE(orders.unlinkLaybyUpdate.target_type(), LaybyOrders::defaults().unlinkLaybyUpdate.target_type());
    EXPECT_NE(container.read(tillHooksProvider).appUpdateBanner.target_type(),
              TillHooks::defaults().appUpdateBanner.target_type());
    const CustomerPrintHooks& customerPrints = container.read(customerPrintHooksProvider);
    EXPECT_NE(customerPrints.showStatementPreview.target_type(),
              CustomerPrintHooks::defaults().showStatementPreview.target_type());
    EXPECT_NE(customerPrints.printStatement.target_type(), CustomerPrintHooks::defaults().printStatement.target_type());
    EXPECT_NE(container.read(customerOrderPanelsProvider).fetchOrder.target_type(),
              CustomerOrderPanels::defaults().fetchOrder.target_type());
}

TEST(FeatureModuleScreens, TheReportsAskTabHoldsTheReportingChat)
{
    ProviderContainer container;
    SalesReportsScreen screen(container, reportsTabNamed("ask"));
    EXPECT_EQ(screen.currentTab(), ReportsTab::ask);
    EXPECT_NE(qobject_cast<ReportingChatScreen*>(screen.page(ReportsTab::ask)), nullptr);
    EXPECT_EQ(screen.tabBar()->tabText(3), "Ask AI");
}

}  // namespace
}  // namespace brelvo
