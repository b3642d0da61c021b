/*
 * Hands the registrar one builder per online screen and exposes that registration through a single
 * module constant. A builder runs when its screen is wanted: it makes a new widget under the
 * parent it is given, passing on the shared container. Most builders ignore the request and the
 * route state; the campaign, category order and new campaign screens take their input from one of
 * them.
 */
#include "features/online/online_module.h"

#include "features/online/model/campaign_draft_seed.h"
#include "features/online/ui/campaign_create_screen.h"
#include "features/online/ui/campaign_screen.h"
#include "features/online/ui/campaigns_screen.h"
#include "features/online/ui/online_activity_screen.h"
#include "features/online/ui/online_ordering_screen.h"
#include "features/online/ui/online_payments_screen.h"
#include "features/online/ui/online_setup_screen.h"
#include "features/online/ui/online_storefront_screen.h"
#include "features/online/ui/storefront_order_screens.h"
#include "layout/app_menu_button.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

// The builders capture the container by reference, so it must outlive the last moment any of them
// can run, not just this call. The registrar is used only during the call and is not captured.
void registerOnlineScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::onlineActivityScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The menu button function is passed as a pointer and not called
                                 // here, so no button exists until the screen asks for one.
                                 return new OnlineActivityScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::campaignsScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new CampaignsScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::campaignCreateScreen,
                             [&container](const ScreenRequest&, const RouteState& state, QWidget* parent) -> QWidget* {
                                 // The pointer is null when no seed of this type is attached to
                                 // the route. The screen then starts from a default-constructed
                                 // seed, so opening it with nothing attached is a normal case.
                                 const auto* seed = state.attachedAs<CampaignDraftSeed>();
                                 return new CampaignCreateScreen(container, seed ? *seed : CampaignDraftSeed{},
                                                                 &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::campaignScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // Callers must send the tag under exactly this key. A request
                                 // without it gives an empty string and the screen is still built,
                                 // with a tag that may match no campaign.
                                 return new CampaignScreen(container, request.arguments.value("tag").toString(),
                                                           &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::onlineOrderingScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OnlineOrderingScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::onlinePaymentsScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OnlinePaymentsScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::onlineStorefrontScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OnlineStorefrontScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::storefrontOrderScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new StorefrontOrderScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::categoryProductOrderScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The same rule as for the campaign's tag: a missing argument
                                 // arrives as an empty id, not as a failure here.
                                 return new CategoryProductOrderScreen(
                                     container, request.arguments.value("categoryId").toString(),
                                     &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::onlineSetupScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OnlineSetupScreen(container, &AppMenuButton::leadingFor, parent);
                             });
}

}  // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// the included header is what makes this one linkable from elsewhere. The function it points to
// sits in the unnamed namespace, so other files reach it through this constant.
const FeatureModule onlineModule{.registerScreens = &registerOnlineScreens};

}  // namespace brelvo
