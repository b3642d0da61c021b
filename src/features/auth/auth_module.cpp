#include "features/auth/auth_module.h"

#include "core/random_source.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/otp/otp_screen.h"
#include "features/auth/ui/welcome/welcome_screen.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

void registerAuthScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerFrame(screens::authShell, [](const ScreenRequest&, QWidget* nestedStack, QWidget* parent) {
        return new AuthShell(nestedStack, RandomSource::secure(), parent);
    });
    registrar.registerScreen(screens::welcomeScreen, [&container](const ScreenRequest& request, const RouteState&,
                                                                  QWidget* parent) -> QWidget* {
        return new WelcomeScreen(container, request.arguments.value(QStringLiteral("passwordReset")).toBool(), parent);
    });
    registrar.registerScreen(screens::usernamePasswordSignInScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new UsernamePasswordSignInScreen(container, parent);
                             });
    registrar.registerScreen(screens::otpScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OtpScreen(container, parent);
                             });
}

}  // namespace

const FeatureModule authModule{.registerScreens = &registerAuthScreens};

}  // namespace brelvo
