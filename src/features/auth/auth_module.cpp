#include "features/auth/auth_module.h"

#include "common_widgets/snack_bar.h"
#include "core/async/start_detached.h"
#include "core/di/provider_container.h"
#include "core/random_source.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/link_sign_in/link_sign_in_screen.h"
#include "features/auth/ui/my_account/my_account_screen.h"
#include "features/auth/ui/other_devices/other_devices_screen.h"
#include "features/auth/ui/otp/otp_screen.h"
#include "features/auth/ui/reset_password/reset_password_screens.h"
#include "layout/app_menu_button.h"
#include "layout/help_pages.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"
#include "utils/url_opener_provider.h"

#include <QPointer>

namespace brelvo {

namespace {

ShellLinks authShellLinks(ProviderContainer& container)
{
    return {.leading = [](QWidget* screen) { return AppMenuButton::leadingFor(screen); },
            .helpUrl = [](const QString& routeName) { return helpUrlFor(routeName); },
            .openLink = [&container](QWidget* screen, const QString& address) {
                QPointer<QWidget> shown(screen);
                startDetached(openHelpUrl(address, container.read(urlOpenerProvider),
                                          [shown](const QString& text, std::chrono::milliseconds) {
                                              if (shown)
                                                  SnackBar::showOn(shown, text);
                                          }));
            }};
}

void registerAuthScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerFrame(screens::authShell, [](const ScreenRequest&, QWidget* nestedStack, QWidget* parent) {
        return new AuthShell(nestedStack, RandomSource::secure(), parent);
    });
    registrar.registerScreen(screens::otpScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OtpScreen(container, parent);
                             });
    registrar.registerScreen(screens::myAccountScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new MyAccountScreen(container, authShellLinks(container), parent);
                             });
    registrar.registerScreen(screens::otherDevicesScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OtherDevicesScreen(authShellLinks(container), parent);
                             });
    registrar.registerScreen(screens::linkSignInScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 const QString token = request.arguments.value(QStringLiteral("token")).toString();
                                 return new LinkSignInScreen(container, token, parent);
                             });
    registrar.registerScreen(screens::resetPasswordOtpScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 const QString identifier = request.arguments.value(QStringLiteral("identifier")).toString();
                                 return new ResetPasswordOtpScreen(container, identifier, parent);
                             });
    registrar.registerScreen(screens::resetPasswordScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new ResetPasswordScreen(container, parent);
                             });
}

}  // namespace

const FeatureModule authModule{.registerScreens = &registerAuthScreens};

}  // namespace brelvo
