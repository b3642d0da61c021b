#include "features/pos/pos_module.h"

#include "common_widgets/pos_icon.h"
#include "base/clock_provider.h"
#include "features/customers/ui/customer_search_field.h"
#include "features/payments/ui/payment_stand_ins.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/services/cart_events_service.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/ui/cart_list/cart_list_customer_edit.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"
#include "features/pos/ui/options/mod_button.h"
#include "features/pos/ui/options/option_editor_dialog.h"
#include "features/pos/ui/order_pages/cart_history_screen.h"
#include "features/pos/ui/order_pages/cart_payments_screen.h"
#include "features/pos/ui/orders/carts_page.h"
#include "features/pos/ui/pos_screen.h"
#include "features/tables/services/table_flow.h"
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
    // The payment page shows the till's own cart panel, line drawer, order history and payments,
    // customer search and reward offers.
    .addOverrides = [](std::vector<Override>& overrides) {
        // The till's banner and bars go to other routes of the area with a query.
        overrides.push_back(areaGoFromProvider.overrideWithValue(
            AreaGoFrom([](const QWidget* context, const QString& name, const PathParameters& path,
                          const QueryParameters& query) { goInArea(context, name, path, query); })));
        overrides.push_back(paymentStandInsProvider.overrideWith([](Ref& ref) {
            PaymentStandIns standIns = PaymentStandIns::defaults();
            standIns.afterSaleFinished = [&container = ref.container()](QWidget*, Cart cart, bool paid) {
                afterSaleFinished(container, cart, paid);
            };
            standIns.cartListScreen = [&container = ref.container()](CartPanelActions actions) -> QWidget* {
                return new CartListScreen(container, CartListScreen::Inputs{
                                                         .onItemTap = std::move(actions.onLineTapped),
                                                         .onOpenHistory = std::move(actions.onOpenHistory),
                                                         .onShowPayments = std::move(actions.onOpenPayments),
                                                     });
            };
            // The payment page shows a tapped line in the till's own drawer, as a page.
            standIns.cartLineDrawer = [&container = ref.container()](CartItem item, std::function<void()> onClose) -> QWidget* {
                auto from = std::make_shared<QPointer<QWidget>>();
                AreaGo go = [from](const QString& name, const QMap<QString, QString>& pathParameters) {
                    if (*from)
                        goInArea(from->data(), name, pathParameters);
                };
                auto* drawer = new CartLineDrawer(container, CartLineDrawerInputs{.item = std::move(item),
                                                                                  .onClose = std::move(onClose),
                                                                                  .presentation = DrawerPresentation::page,
                                                                                  .go = std::move(go)});
                *from = drawer;
                return drawer;
            };
            standIns.cartLoyaltyRedeemer = [&container = ref.container()](QString customerId) -> QWidget* {
                return new CartLoyaltyRedeemer(container, std::move(customerId));
            };
            standIns.customerSearchField = [&container = ref.container()](std::function<void(const Customer&)> onPick,
                                                                          QString hint) -> QWidget* {
                return new CustomerSearchField(container, {.onSelected = std::move(onPick),
                                                           .hintText = std::move(hint),
                                                           .prefix = new IconView(posIcon(PosIcon::search), 20)});
            };
            standIns.cartHistoryScreen = [&container = ref.container()](QString cartId, std::function<void()> onBack) -> QWidget* {
                return new CartHistoryScreen(container, std::move(cartId), std::move(onBack));
            };
            standIns.cartPaymentsScreen = [&container = ref.container()](std::function<void()> onBack) -> QWidget* {
                return new CartPaymentsScreen(container, std::move(onBack));
            };
            return standIns;
        }));
        // Every options display draws and edits a product's options with the till's own controls.
        overrides.push_back(modButtonFactoryProvider.overrideWith([](Ref& ref) {
            return std::shared_ptr<ModButtonFactory>(std::make_shared<TillModButtons>(ref.container()));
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
    },
    // Right after the signed-in user: the current cart is read and its events are raised from then on.
    .keepAlive = [](ProviderContainer& container, KeptAlive& kept) {
        kept.push_back(container.listen(cartProvider, [](const auto&) {}));
        kept.push_back(container.listen(cartEventsServiceProvider, [](const auto&) {}));
    },
    .registerScreens = &registerPosScreens,
};

}  // namespace brelvo
