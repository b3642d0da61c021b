/*
 * Connects the sign-in and account screens to the application. One function registers a builder
 * for each screen name, and the other replaces the permission guard's PIN prompt; the module
 * constant at the end carries both as function pointers. The builders run when a screen is
 * requested, take what they need from the request's arguments and create the widget under the
 * given parent. They hold the container by reference, so it must outlive the registrar's use of
 * them.
 */
#include "features/auth/auth_module.h"

#include "base/di/provider_container.h"
#include "core/permissions/permission_providers.h"
#include "base/random_source.h"
#include "features/auth/ui/create_account/create_account_screen.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/link_sign_in/link_sign_in_screen.h"
#include "features/auth/ui/my_account/my_account_screen.h"
#include "features/auth/ui/no_account/no_account_screen.h"
#include "features/auth/ui/other_devices/other_devices_screen.h"
#include "features/auth/ui/otp/otp_screen.h"
#include "features/auth/ui/pin_code/lock_backdrop.h"
#include "features/auth/ui/pin_code/pin_dialog_opener.h"
#include "features/auth/ui/pin_code_dialog.h"
#include "features/auth/ui/reset_password/reset_password_screens.h"
#include "features/auth/ui/sign_up/sign_up_screen.h"
#include "features/auth/ui/welcome/welcome_screen.h"
#include "layout/shell_links_for.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"


namespace brelvo {

namespace {

// The staff-selection route: the lock screen around the PIN dialog; success goes on to where the
// user was headed.
QWidget* buildStaffSelection(ProviderContainer& container, const ScreenRequest& request, QWidget* parent)
{
    // A request without "from" gives an empty string here, and the dialog then leads to "/"
    // instead.
    const QString from = request.arguments.value(QStringLiteral("from")).toString();
    // The callback ignores its bool and captures `from` by value, since it runs long after this
    // function and its request are gone.
    auto* dialog = new PinCodeDialog(
        container,
        [&container, from](bool) { container.read(appRouterProvider).go(from.isEmpty() ? QStringLiteral("/") : from); },
        {});
    // The flag is false when the argument is missing, and the dialog then is the screen itself.
    // Otherwise lockedPin() supplies the widget that is returned, built around the same dialog.
    QWidget* screen = request.arguments.value(QStringLiteral("lockedPin")).toBool() ? lockedPin(container, dialog) : dialog;
    // The parent is set only now because the outermost widget depends on the choice above. Giving
    // it to the dialog earlier would attach the wrong widget in the locked case.
    screen->setParent(parent);
    return screen;
}

void registerAuthScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    // A frame and not a screen: it receives the stack that its nested screens appear in and places
    // it inside the shell.
    registrar.registerFrame(screens::authShell, [](const ScreenRequest&, QWidget* nestedStack, QWidget* parent) {
        return new AuthShell(nestedStack, RandomSource::secure(), parent);
    });
    registrar.registerScreen(screens::pinCodeDialog,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) {
                                 // The route state is not used; both arguments that shape this
                                 // screen come from the request.
                                 return buildStaffSelection(container, request, parent);
                             });
    registrar.registerScreen(screens::welcomeScreen, [&container](const ScreenRequest& request, const RouteState&,
                                                                  QWidget* parent) -> QWidget* {
        // A missing "passwordReset" reads as false, so an ordinary visit needs no argument.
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
    registrar.registerScreen(screens::myAccountScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The shell links are made when the screen is built, not at
                                 // registration, so registering does not depend on them.
                                 return new MyAccountScreen(container, shellLinksFor(container), parent);
                             });
    registrar.registerScreen(screens::otherDevicesScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OtherDevicesScreen(shellLinksFor(container), parent);
                             });
    registrar.registerScreen(screens::linkSignInScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // A link without a token still opens the screen, with an empty
                                 // string; nothing is refused at this point.
                                 const QString token = request.arguments.value(QStringLiteral("token")).toString();
                                 return new LinkSignInScreen(container, token, parent);
                             });
    registrar.registerScreen(screens::resetPasswordOtpScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // Passed on in the same way: a missing "identifier" arrives at
                                 // the screen as an empty string.
                                 const QString identifier = request.arguments.value(QStringLiteral("identifier")).toString();
                                 return new ResetPasswordOtpScreen(container, identifier, parent);
                             });
    registrar.registerScreen(screens::resetPasswordScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // Takes no argument from the request, unlike the code step before
                                 // it, so whatever this screen needs must come through the
                                 // container.
                                 return new ResetPasswordScreen(container, parent);
                             });
    registrar.registerScreen(screens::signUpScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new SignUpScreen(container, parent);
                             });
    registrar.registerScreen(screens::noAccountScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new NoAccountScreen(container, parent);
                             });
    registrar.registerScreen(screens::createAccountScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new CreateAccountScreen(container, parent);
                             });
}

// Only adds to the list that the caller passes in; entries already there are left alone. The
// prompt is created when the provider is first read, not here, and it gets the container of the
// reading side through `ref`.
void addAuthOverrides(std::vector<Override>& overrides)
{
    // The permission guard asks this same dialog for an approving PIN.
    overrides.push_back(overridePinPromptProvider.overrideWith(
        [](Ref& ref) -> std::shared_ptr<OverridePinPrompt> { return std::make_shared<PinApprovalPrompt>(ref.container()); }));
}

}  // namespace

// The header's extern declaration must be included here: a const object at namespace scope is
// otherwise local to its own source file, and other code could not link to it. Both members are
// plain function pointers, so defining the module runs none of the code above.
const FeatureModule authModule{.addOverrides = &addAuthOverrides, .registerScreens = &registerAuthScreens};

}  // namespace brelvo
