#include "features/food_safety/food_safety_ai_screens.h"

#include "base/clock_provider.h"
#include "features/food_safety/ui/forms/form_builder_chat_screen.h"
#include "features/food_safety/ui/forms/site_rules_screen.h"
#include "layout/shell_links_for.h"
#include "routing/app_route.h"
#include "layout/router_view.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <QTimer>

namespace brelvo {

namespace {

// "Done" leaves the chat for the form editor in its place, on the router of the view the chat
// lies in: back from the editor is the forms list.
void openEditorInstead(QWidget* screen, const QString& formId)
{
    RouterView* view = screen ? RouterView::of(screen) : nullptr;
    QPointer<Router> router = view ? view->router() : nullptr;
    if (!router)
        return;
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
                                 auto self = std::make_shared<QPointer<QWidget>>();
                                 auto* screen = new FormBuilderChatScreen(
                                     container, shellLinksFor(container), container.read(clockProvider),
                                     [self](const QString& formId) { openEditorInstead(*self, formId); }, parent);
                                 *self = screen;
                                 return screen;
                             });
    registrar.registerScreen(screens::siteRulesScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new SiteRulesScreen(container, shellLinksFor(container),
                                                            container.read(clockProvider), parent);
                             });
}

}  // namespace brelvo
