#include "features/payments/payments_module.h"

#include "features/payments/services/payment_api_factory.h"
#include "features/payments/ui/payment_navigation.h"
#include "features/payments/ui/payment_page.h"
#include "features/payments/ui/start_payment.h"
#include "features/pos/services/cart_printer_service/network_cart_printer_service.h"
#include "features/pos/ui/till_hooks.h"
#include "features/print/services/setup/register_test.h"
#include "features/print/services/setup/setup_status_terminals.h"
#include "layout/router_view.h"
#include "layout/till_app_bar.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

// Fills the hooks of the features below that take a payment or read a card terminal:
//   tillPaymentsProvider            the till's pay and re-check of a card payment (pos)
//   terminalReceiptTextProvider     the terminal's slip on a receipt (pos)
//   registerTerminalCheckProvider   the register test's terminal check (print)
//   terminalCheckProvider           a register's terminal in the setup verdicts (print)
//   terminalKeyProvider             which terminal a register uses, for sharing (print)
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
    overrides.push_back(tillPaymentsProvider.overrideWith([](Ref& ref) { return tillPaymentsOf(ref.container()); }));
    overrides.push_back(terminalReceiptTextProvider.overrideWithValue(
        TerminalReceiptText([](const QString& apiData) { return PaymentApiFactory::pullReceipt(apiData); })));
    overrides.push_back(registerTerminalCheckProvider.overrideWith([](Ref& ref) {
        return RegisterTerminalCheck{
            .name = &terminalProviderName,
            .selfTest =
                [&container = ref.container()](QString registerId, CancellationToken token) {
                    return registerSelfTest(container, std::move(registerId), std::move(token));
                },
        };
    }));
    overrides.push_back(terminalCheckProvider.overrideWith(&setupTerminalCheck));
    overrides.push_back(terminalKeyProvider.overrideWith(&setupTerminalKey));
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
