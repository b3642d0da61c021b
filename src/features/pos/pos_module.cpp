#include "features/pos/pos_module.h"

#include "common_widgets/pos_icon.h"
#include "features/customers/ui/customer_search_field.h"
#include "features/payments/ui/payment_stand_ins.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/services/cart_events_service.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/ui/cart_list/cart_list_customer_edit.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/pos_screen.h"
#include "layout/home_app_bar_stand_in.h"
#include "layout/router_view.h"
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
        auto* bar = new HomeAppBarStandIn(container, parent);
        auto* screen = new PosScreen(container, bar, std::move(go), std::move(inputs), parent);
        *from = screen;
        return screen;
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
    // The payment page shows the till's own cart panel, customer search and reward offers.
    .addOverrides = [](std::vector<Override>& overrides) {
        overrides.push_back(paymentStandInsProvider.overrideWith([](Ref& ref) {
            PaymentStandIns standIns = PaymentStandIns::defaults();
            standIns.cartListScreen = [&container = ref.container()](CartPanelActions actions) -> QWidget* {
                return new CartListScreen(container, CartListScreen::Inputs{
                                                         .onItemTap = std::move(actions.onLineTapped),
                                                         .onOpenHistory = std::move(actions.onOpenHistory),
                                                         .onShowPayments = std::move(actions.onOpenPayments),
                                                     });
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
            return standIns;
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
