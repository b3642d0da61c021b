/*
 * Connects the labels screen to the app: it registers the screen's builder and overrides the hooks
 * through which other features make barcodes, open the screen with tickets or print a test label.
 * Tickets travel as the route's attachment: the hooks push them, and the builder reads them back
 * by type.
 */
#include "features/labels/labels_module.h"

#include "base/clock_provider.h"
#include "features/labels/services/barcode_maker.h"
#include "features/labels/services/label_outputs.h"
#include "features/inventory/services/stock/stock_labels_hooks.h"
#include "features/labels/ui/labels_screen.h"
#include "features/print/services/setup/print_setup_hooks.h"
#include "features/products/services/product_form_hooks.h"
#include "layout/app_menu_button.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

void registerLabelsScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    // The builder keeps a reference to the container and runs each time the screen is opened, so
    // the container must outlive the registrar's use of it.
    registrar.registerScreen(screens::labelsScreen,
                             [&container](const ScreenRequest&, const RouteState& state, QWidget* parent) -> QWidget* {
                                 // Anything but a list of tickets opens the screen with none.
                                 const auto* tickets = state.attachedAs<QList<ShelfTicket>>();
                                 return new LabelsScreen(container, tickets ? *tickets : QList<ShelfTicket>{},
                                                         &AppMenuButton::leadingFor, Clock::system(), parent);
                             });
}

// The product form makes free in-store barcodes here and opens the labels screen with its tickets,
// as the delivery page does with its goods.
void addLabelsOverrides(std::vector<Override>& overrides)
{
    overrides.push_back(makeFreeBarcodeProvider.overrideWith([](Ref& ref) {
        // Only the container is captured; the barcode maker is read at each call, not when the
        // hook is built. The two hooks that open the screen read the router in the same way.
        return MakeFreeBarcode([&container = ref.container()](QSet<QString> avoid) {
            return container.read(barcodeMakerProvider).make(std::move(avoid));
        });
    }));
    overrides.push_back(openProductLabelsProvider.overrideWith([](Ref& ref) {
        return OpenProductLabels([&container = ref.container()](QList<Product> products) {
            container.read(appRouterProvider)
                .pushNamed(routeName(AppRoute::labels), {}, {}, ShelfTicket::forProducts(products));
        });
    }));
    overrides.push_back(openStockLabelsProvider.overrideWith([](Ref& ref) {
        return OpenStockLabels([&container = ref.container()](QStringList ids, QList<Product> products) {
            const QList<ShelfTicket> tickets = ShelfTicket::forStockItems(ids, products);
            // With no tickets to print the screen is not opened, and false lets the caller know
            // that nothing happened.
            if (tickets.isEmpty())
                return false;
            container.read(appRouterProvider).pushNamed(routeName(AppRoute::labels), {}, {}, tickets);
            return true;
        });
    }));
    overrides.push_back(printTestLabelProvider.overrideWith([](Ref& ref) {
        // Unlike the hooks above, this one reads its dependency once, when the provider is built,
        // and keeps a reference to that clock for every later test label.
        return PrintTestLabel([&clock = ref.read(clockProvider)](PrinterDevice printer) {
            return LabelPrinterOutput::test(std::move(printer), clock);
        });
    }));
}

}  // namespace

const FeatureModule labelsModule{.addOverrides = &addLabelsOverrides, .registerScreens = &registerLabelsScreens};

}  // namespace brelvo
