/*
 * Registers the builders of three food-safety screens and supplies the navigation that two of them
 * are given as callbacks. Those callbacks reach their screen through a shared, self-clearing
 * pointer and look up its router only when called, so a call after the screen has gone finds no
 * router. Where a screen is to be replaced by another, the pop and push wait for the next turn of
 * the event loop.
 */
#include "features/food_safety/food_safety_ai_screens.h"

#include "base/clock_provider.h"
#include "features/food_safety/ui/forms/form_builder_chat_screen.h"
#include "features/food_safety/ui/forms/site_rules_screen.h"
#include "features/food_safety/ui/forms/voice_entry_screen.h"
#include "routing/area_go_from.h"
#include "layout/shell_links_for.h"
#include "routing/app_route.h"
#include "layout/router_view.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <QPointer>
#include <QTimer>

#include <memory>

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
        // As the timer's context object, a destroyed router already cancels the call; the guarded
        // pointer also covers one cleared by other means.
        if (!router)
            return;
        // Pop comes before push so that the editor takes the chat's place: list, chat becomes
        // list, editor. The other order would remove the editor just opened.
        router->pop();
        router->pushNamed(routeName(AppRoute::foodSafetyFormBuilderEdit), {{QStringLiteral("formId"), formId}});
    });
}

// The router of the view the screen lies in; none once it is gone.
Router* routerOf(QWidget* screen)
{
    RouterView* view = screen ? RouterView::of(screen) : nullptr;
    return view ? view->router() : nullptr;
}

// `self` may still be empty when this is called; it is read only when a callback runs. The
// container is held by reference and must outlive the screen.
VoiceEntryNav voiceEntryNav(ProviderContainer& container, std::shared_ptr<QPointer<QWidget>> self)
{
    return {.leave =
                [&container, self] {
                    Router* router = routerOf(*self);
                    // With nothing beneath the screen there is no page to return to, so leaving
                    // goes to the food-safety area instead, provided the screen still exists.
                    if (router && router->canPop())
                        router->pop();
                    else if (*self)
                        container.read(areaGoFromProvider)(*self, routeName(AppRoute::foodSafety), {}, {});
                },
            .openForm =
                [self](const QString& formId, const QJsonObject& values, bool instead) {
                    QPointer<Router> router = routerOf(*self);
                    if (!router)
                        return;
                    // Built as local values because the deferred call below runs after this
                    // function has returned, when the references `formId` and `values` may no
                    // longer be valid.
                    const PathParameters path{{QStringLiteral("formId"), formId}};
                    const QVariantMap prefill = values.toVariantMap();
                    // Without `instead` the entry form opens on top and the voice screen stays
                    // underneath for going back. Nothing is deleted, so the push can happen at
                    // once.
                    if (!instead) {
                        router->pushNamed(routeName(AppRoute::foodSafetyFormEntry), path, {}, prefill);
                        return;
                    }
                    // After the press has been handled: popping deletes the screen that asked.
                    QTimer::singleShot(0, router, [router, path, prefill] {
                        if (!router)
                            return;
                        router->pop();
                        router->pushNamed(routeName(AppRoute::foodSafetyFormEntry), path, {}, prefill);
                    });
                }};
}

}  // namespace

void registerFoodSafetyAiScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::formBuilderChatScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The callback has to be passed to the constructor before the
                                 // screen's address is known. The shared holder is therefore
                                 // created empty, captured, and filled straight after
                                 // construction. Its QPointer turns null when the widget is
                                 // destroyed, which a captured raw pointer would not.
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
    registrar.registerScreen(screens::voiceEntryScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The holder is created per request, so two voice screens open at
                                 // once each navigate from their own place.
                                 auto self = std::make_shared<QPointer<QWidget>>();
                                 auto* screen = new VoiceEntryScreen(container, shellLinksFor(container),
                                                                     container.read(clockProvider),
                                                                     voiceEntryNav(container, self), parent);
                                 *self = screen;
                                 return screen;
                             });
}

}  // namespace brelvo
