#include "features/auth/auth_module.h"

#include "core/permissions/permission_providers.h"
#include "core/random_source.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/pin_code/lock_backdrop.h"
#include "features/auth/ui/pin_code/pin_dialog_opener.h"
#include "features/auth/ui/pin_code_dialog.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

// The staff-selection route: the lock screen around the PIN dialog; success goes on to where the
// user was headed.
QWidget* buildStaffSelection(ProviderContainer& container, const ScreenRequest& request, QWidget* parent)
{
    const QString from = request.arguments.value(QStringLiteral("from")).toString();
    auto* dialog = new PinCodeDialog(
        container,
        [&container, from](bool) { container.read(appRouterProvider).go(from.isEmpty() ? QStringLiteral("/") : from); },
        {});
    QWidget* screen = request.arguments.value(QStringLiteral("lockedPin")).toBool() ? lockedPin(container, dialog) : dialog;
    screen->setParent(parent);
    return screen;
}

void registerAuthScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerFrame(screens::authShell, [](const ScreenRequest&, QWidget* nestedStack, QWidget* parent) {
        return new AuthShell(nestedStack, RandomSource::secure(), parent);
    });
    registrar.registerScreen(screens::pinCodeDialog,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) {
                                 return buildStaffSelection(container, request, parent);
                             });
}

void addAuthOverrides(std::vector<Override>& overrides)
{
    // The permission guard asks this same dialog for an approving PIN.
    overrides.push_back(overridePinPromptProvider.overrideWith(
        [](Ref& ref) -> std::shared_ptr<OverridePinPrompt> { return std::make_shared<PinApprovalPrompt>(ref.container()); }));
}

}  // namespace

const FeatureModule authModule{.addOverrides = &addAuthOverrides, .registerScreens = &registerAuthScreens};

}  // namespace brelvo
