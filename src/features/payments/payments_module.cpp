#include "features/payments/payments_module.h"

#include "features/payments/ui/payment_navigation.h"
#include "features/payments/ui/payment_page.h"
#include "layout/router_view.h"
#include "layout/till_app_bar.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

void addPaymentOverrides(std::vector<Override>& overrides)
{
    overrides.push_back(paymentNavigationProvider.overrideWithValue(std::make_shared<PaymentNavigation>(PaymentNavigation{
        .goToPay = [](const QWidget* context) { goInArea(context, QStringLiteral("pay")); },
        .closePaymentPage =
            [](const QWidget* context) {
                RouterView* view = RouterView::of(context);
                if (view && view->router())
                    view->router()->pop();
            },
    })));
}

void registerPaymentScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::paymentPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 QToolBar* bar = tillAppBar(container, parent);
                                 return new PaymentPage(container, bar, parent);
                             });
}

}  // namespace

const FeatureModule paymentsModule{.addOverrides = &addPaymentOverrides, .registerScreens = &registerPaymentScreens};

}  // namespace brelvo
