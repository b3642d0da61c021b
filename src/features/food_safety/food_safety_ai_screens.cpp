#include "features/food_safety/food_safety_ai_screens.h"

#include "base/clock_provider.h"
#include "features/food_safety/ui/forms/form_builder_chat_screen.h"
#include "features/food_safety/ui/forms/site_rules_screen.h"
#include "layout/shell_links_for.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <QPointer>
#include <QTimer>

namespace brelvo {

namespace {

// "Done" leaves the chat for the form editor in its place: back from the editor is the forms list.
void openEditorInstead(ProviderContainer& container, const QString& formId)
{
    QPointer<Router> router = &container.read(appRouterProvider);
    // After the press has been handled: popping deletes the screen that asked.
    QTimer::singleShot(0, router, [router, formId] {
        if (!router)
            return;
        router->pop();
        router->pushNamed(routeName(AppRoute::foodSafetyFormBuilderEdit), {{QStringLiteral("formId"), formId}});
    });
}

}  // namespace

void registerFoodSafetyAiScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::formBuilderChatScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new FormBuilderChatScreen(
                                     container, shellLinksFor(container), container.read(clockProvider),
                                     [&container](const QString& formId) { openEditorInstead(container, formId); },
                                     parent);
                             });
    registrar.registerScreen(screens::siteRulesScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new SiteRulesScreen(container, shellLinksFor(container),
                                                            container.read(clockProvider), parent);
                             });
}

}  // namespace brelvo
