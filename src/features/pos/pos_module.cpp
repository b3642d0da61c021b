#include "features/pos/pos_module.h"

#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "features/customers/services/customers/customer_account_service.h"
#include "features/customers/services/laybys/layby_orders_hooks.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/services/cart_events_service.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/favorite_products_service.h"
#include "features/pos/services/order_acceptance_service.h"
#include "features/pos/services/products_grid_state.h"
#include "features/pos/services/table_bill_providers.h"
#include "features/pos/ui/options/mod_button.h"
#include "features/pos/ui/options/option_editor_dialog.h"
#include "features/pos/ui/orders/carts_page.h"
#include "features/pos/ui/pos_screen.h"
#include "features/pos/ui/customer_order_panels.h"
#include "features/pos/ui/till_hooks.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/products/services/product_form_hooks.h"
#include "features/settings/services/register_providers.h"
#include "features/tables/services/tables_till_hooks.h"
#include "layout/app_menu_button.h"
#include "layout/router_view.h"
#include "layout/till_app_bar.h"
#include "routing/area_go_from.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <QPointer>

#include <memory>

namespace brelvo {

namespace {

// "/", "/sell" and "cart/new" all show the till; "/" may hand it a line to open.
void registerPosScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::posScreen, [&container](const ScreenRequest& request, const RouteState&,
                                                              QWidget* parent) -> QWidget* {
        PosScreenInputs inputs{.startNewCart = request.arguments.value(QStringLiteral("newCart")).toBool()};
        const QVariant line = request.arguments.value(QStringLiteral("openCartItem"));
        if (line.metaType() == QMetaType::fromType<CartItem>())
            inputs.openCartItem = line.value<CartItem>();
        // The screen is the context its router is found from, so it is known only once made.
        auto from = std::make_shared<QPointer<QWidget>>();
        AreaGo go = [from](const QString& name, const QMap<QString, QString>& pathParameters) {
            if (*from)
                goInArea(from->data(), name, pathParameters);
        };
        QToolBar* bar = tillAppBar(container, parent);
        auto* screen = new PosScreen(container, bar, std::move(go), std::move(inputs), parent);
        *from = screen;
        return screen;
    });
    // "cart": the day's orders, on the filter its query names.
    registrar.registerScreen(screens::cartsPage, [&container](const ScreenRequest& request, const RouteState&,
                                                              QWidget* parent) -> QWidget* {
        const OrdersFilter filter = OrdersFilters::fromWire(request.arguments.value(QStringLiteral("filter")).toString());
        return new CartsPage(container, filter, [](QWidget* screen) { return AppMenuButton::leadingFor(screen); },
                             parent);
    });
}

QCoro::Task<double> balanceToPay(ProviderContainer& container, QString orderId)
{
    const Cart order = co_await container.read(cartServiceProvider).openOrderAfresh(std::move(orderId));
    co_return order.totalBalance();
}

// The tables view and panel seat, open and pay orders through the cart service and take payment
// as the till does.
TablesTill tillForTables(ProviderContainer& container)
{
    return TablesTill{
        .resetCurrentCart = [&container](std::optional<QString> orderId) {
            return container.read(cartServiceProvider).resetCurrentCart(std::move(orderId));
        },
        .setTable = [&container](RestaurantTable table) {
            return container.read(cartServiceProvider).setTable(std::move(table));
        },
        .openToPay = [&container](QString orderId) { return balanceToPay(container, std::move(orderId)); },
        .startPayment = [&container](QWidget* context, double balance) {
            return container.read(tillPaymentsProvider).startPayment(context, balance);
        },
    };
}

QCoro::Task<void> releaseLaybyCart(ProviderContainer& container, QString orderId)
{
    const Cart current = co_await container.read(currentCartLocalRepositoryProvider).fetchCart();
    if (current.id == orderId && current.laybyId)
        co_await container.read(cartServiceProvider).setLaybyId(std::nullopt);
}

// Laybys read their orders, unlink them in their cancel's transaction and free the till's cart.
LaybyOrders ordersForLaybys(ProviderContainer& container)
{
    return LaybyOrders{
        .fetchCart = [&container](QString orderId) {
            return container.read(cartsRemoteRepositoryProvider).fetchCart(std::move(orderId));
        },
        .unlinkLaybyUpdate = [&container](QString orderId) {
            return container.read(cartsRemoteRepositoryProvider).unlinkLaybyUpdate(orderId);
        },
        .releaseCurrentCart = [&container](QString orderId) { return releaseLaybyCart(container, std::move(orderId)); },
        .currentCart = [&container]() -> QCoro::Task<std::optional<Cart>> {
            co_return co_await container.read(currentCartLocalRepositoryProvider).fetchCart();
        },
        .openOrder = [&container](QString orderId) {
            return container.read(cartServiceProvider).resetCurrentCart(std::move(orderId));
        },
        .linkCurrentCart = [&container](QString laybyId) {
            return container.read(cartServiceProvider).setLaybyId(std::move(laybyId));
        },
        .setCurrentCustomer = [&container](Customer customer) {
            return container.read(cartServiceProvider).setCustomer(std::move(customer));
        },
    };
}

// An account payment starts a fresh sale with the customer and the account credit line.
AccountPaymentTill tillForAccountPayments(ProviderContainer& container)
{
    return AccountPaymentTill{
        .startNewCart = [&container] { return container.read(cartServiceProvider).resetCurrentCart(); },
        .setCustomer = [&container](Customer customer) {
            return container.read(cartServiceProvider).setCustomer(std::move(customer));
        },
        .addItem = [&container](CartItem line) { return container.read(cartServiceProvider).addItem(std::move(line)); },
    };
}

// A gift voucher taken at the payment screen goes onto the sale through the cart service.
VoucherTill tillForVouchers(ProviderContainer& container)
{
    return VoucherTill{
        .currentCart = [&container]() -> QCoro::Task<std::optional<Cart>> {
            co_return co_await container.read(currentCartLocalRepositoryProvider).fetchCart();
        },
        .fetchOrder = [&container](QString orderId) {
            return container.read(cartServiceProvider).fetchCartById(std::move(orderId));
        },
        .addPayment = [&container](CartPayment payment) {
            return container.read(cartServiceProvider).addPayment(std::move(payment));
        },
        .printDocketsWhenPaid = [&container](Cart cart) -> QCoro::Task<void> {
            const Register till = container.read(currentRegisterProvider);
            if (till.id.isEmpty() || container.read(printSetupNowProvider).printedWhenPaid(PrintJobKind::docket, &till).isEmpty())
                co_return;
            try {
                co_await container.read(cartPrinterServiceProvider).printDocket(std::move(cart), true);
            } catch (...) {
                // The payment stands; a docket that did not print is printed from the order.
            }
        },
    };
}

}  // namespace

const FeatureModule posModule{
    .openLocalRepositories = [](DocumentDatabase& database, const Clock& clock,
                                std::vector<Override>& bindings) -> QCoro::Task<void> {
        std::shared_ptr<CurrentCartLocalRepository> carts = co_await CurrentCartLocalRepository::makeDefault(database, clock);
        bindings.push_back(currentCartLocalRepositoryProvider.overrideWithValue(std::move(carts)));
    },
    .createStoreRepositories = [](DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings) {
        bindings.push_back(localPaymentsRepositoryProvider.overrideWithValue(
            std::make_shared<LocalPaymentsRepository>(database, clock)));
    },
    // Fills the area navigation of the till's bars and banners (routing), the option controls
    // and option dialog of every options display (products), and the tables' orders and moves.
    .addOverrides = [](std::vector<Override>& overrides) {
        // The till's banner and bars go to other routes of the area with a query.
        overrides.push_back(areaGoFromProvider.overrideWithValue(
            AreaGoFrom([](const QWidget* context, const QString& name, const PathParameters& path,
                          const QueryParameters& query) { goInArea(context, name, path, query); })));
        // Every options display draws and edits a product's options with the till's own controls.
        overrides.push_back(modButtonFactoryProvider.overrideWith([](Ref& ref) {
            return std::shared_ptr<ModButtonFactory>(std::make_shared<TillModButtons>(ref.container()));
        }));
        // The product form shows and toggles the till's favourites.
        overrides.push_back(productFavoritesProvider.overrideWith(
            [](Ref& ref) { return AsyncValue<QStringList>(ref.watch(favoriteProductsServiceProvider)); }));
        overrides.push_back(toggleFavoriteProductProvider.overrideWith([](Ref& ref) {
            return ToggleFavoriteProduct([&container = ref.container()](QString productId) {
                return container.read(favoriteProductsServiceProvider.notifier()).toggleFavorite(std::move(productId));
            });
        }));
        overrides.push_back(editOptionDialogFactoryProvider.overrideWith([](Ref& ref) {
            return std::shared_ptr<EditOptionDialogFactory>(std::make_shared<TillOptionEditorDialogs>(
                ref.read(clockProvider), [](QWidget* context) -> OptionEditorGo {
                    QPointer<QWidget> from = context;
                    return [from](const QString& name, const QMap<QString, QString>& pathParameters) {
                        if (from)
                            goInArea(from.data(), name, pathParameters);
                    };
                }));
        }));
        // The tables read the day's orders and seat and pay them at the till.
        overrides.push_back(todaysOrdersProvider.overrideWith(&tillTodaysOrders));
        overrides.push_back(tablesTillProvider.overrideWith([](Ref& ref) { return tillForTables(ref.container()); }));
        overrides.push_back(laybyOrdersProvider.overrideWith([](Ref& ref) { return ordersForLaybys(ref.container()); }));
        overrides.push_back(accountPaymentTillProvider.overrideWith(
            [](Ref& ref) { return tillForAccountPayments(ref.container()); }));
        overrides.push_back(voucherTillProvider.overrideWith([](Ref& ref) { return tillForVouchers(ref.container()); }));
        // A customer's activity page opens their past orders read-only in the till's panels.
        overrides.push_back(customerOrderPanelsProvider.overrideWith(
            [](Ref& ref) { return tillCustomerOrderPanels(ref.container()); }));
    },
    // Right after the signed-in user: the current cart is read and its events are raised from then on.
    .keepAlive = [](ProviderContainer& container, KeptAlive& kept) {
        kept.push_back(container.listen(cartProvider, [](const auto&) {}));
        kept.push_back(container.listen(cartEventsServiceProvider, [](const auto&) {}));
        // The till's filter view outlives the till screen.
        kept.push_back(container.listen(productsFilterStateProvider, [](const auto&) {}));
    },
    // Web orders' accepts and rejects that were sent and not known to have landed are finished.
    .ticketLeftovers = [](ProviderContainer& container) {
        container.read(appTasksProvider).start(container.read(orderAcceptanceServiceProvider).finishUnanswered());
    },
    .registerScreens = &registerPosScreens,
};

}  // namespace brelvo
