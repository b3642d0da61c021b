/*
 * Supplies the four hooks through which food safety joins the application start. The first opens
 * the two device stores and binds them to their providers, the second overrides the schedule
 * dialog provider, the third starts the leftover ticketing, and the last registers one builder
 * function for each screen. The builders run later, when a route asks for its screen, and keep a
 * reference to the container, so the container must outlive the registrar's use of them. Screens
 * that navigate get their push and back functions from withRoutes().
 */
#include "features/food_safety/food_safety_module.h"

#include "core/app_tasks.h"
#include "features/food_safety/data/food_safety_local_repository.h"
#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/data/form_entry_sync_repository.h"
#include "features/food_safety/food_safety_ai_screens.h"
#include "features/food_safety/ui/food_safety_screen.h"
#include "features/food_safety/ui/food_safety_setup_screen.h"
#include "features/food_safety/ui/forms/category_editor_screen.h"
#include "features/food_safety/ui/forms/entries_screen.h"
#include "features/food_safety/ui/forms/form_builder_screen.h"
#include "features/food_safety/ui/forms/form_entry_detail_screen.h"
#include "features/food_safety/ui/forms/form_entry_screen.h"
#include "features/food_safety/ui/forms/form_builder_schedules.h"
#include "features/food_safety/ui/forms/forms_list_screen.h"
#include "features/food_safety/ui/orientation/tailoring_dialog.h"
#include "features/food_safety/ui/reports/reports_screen.h"
#include "features/food_safety/ui/scheduling/schedule_task_dialog.h"
#include "features/food_safety/ui/scheduling/scheduling_screen.h"
#include "layout/account_button.h"
#include "layout/app_menu_button.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "routing/area_go_from.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <QPointer>

namespace brelvo {

namespace {

// Opens the stores one after the other and appends the bindings only once both are open, so an
// exception from either leaves the list as it was. The parameters are references held across the
// awaits, so the caller must keep all three alive until the task has finished.
QCoro::Task<void> openFoodSafetyStores(DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings)
{
    std::shared_ptr<FoodSafetyLocalRepository> units = co_await FoodSafetyLocalRepository::makeDefault(database, clock);
    std::shared_ptr<FormEntryLocalRepository> entries = co_await FormEntryLocalRepository::makeDefault(database, clock);
    bindings.push_back(foodSafetyLocalRepositoryProvider.overrideWithValue(std::move(units)));
    bindings.push_back(formEntryLocalRepositoryProvider.overrideWithValue(std::move(entries)));
}

// Hands the ticketing task to the application's task runner instead of awaiting it, so this hook
// does not wait for the result. It reads the sync repository through its provider, so the store
// bindings must be in the container by then.
void ticketFormEntryLeftovers(ProviderContainer& container)
{
    container.read(appTasksProvider).start(container.read(formEntrySyncRepositoryProvider).ticketLeftovers());
}

// The routes a screen goes to are pushed on the router of the view it lies in; the screen is
// known only once made.
template <typename Make>
QWidget* withRoutes(Make make)
{
    // The callbacks have to exist before the screen, because its constructor takes them. They
    // therefore share this box, which is filled afterwards. The shared pointer keeps the box alive
    // as long as a callback does, and the QPointer inside turns null when the screen is destroyed.
    auto from = std::make_shared<QPointer<QWidget>>();
    FsNav nav{.push =
                  [from](const QString& name, const PathParameters& path, const QueryParameters& query, std::any attached) {
                      // The view is looked up on each call, not when the screen is made. With the
                      // screen gone, no view around it or no router in the view, the push is
                      // dropped.
                      if (RouterView* view = *from ? RouterView::of(from->data()) : nullptr; view && view->router())
                          view->router()->pushNamed(name, path, query, std::move(attached));
                  },
              .back =
                  [from] {
                      if (RouterView* view = *from ? RouterView::of(from->data()) : nullptr; view && view->router())
                          view->router()->pop();
                  }};
    // The box is still empty while make() runs, so a push or back from inside a screen's
    // constructor does nothing.
    QWidget* screen = make(std::move(nav));
    *from = screen;
    return screen;
}

// The form builder's "New schedule with this form" opens the schedule editor.
void addFoodSafetyOverrides(std::vector<Override>& overrides)
{
    // The form ids arrive as a list and go on as a set, so repeats collapse and the order is lost:
    // "a", "b", "a" becomes the two ids "a" and "b".
    overrides.push_back(createScheduleDialogProvider.overrideWith([](Ref& ref) {
        return CreateScheduleDialog([&container = ref.container()](QWidget* context, QStringList formIds) {
            return showCreateScheduleDialog(context, container, QSet<QString>(formIds.begin(), formIds.end()));
        });
    }));
}

// Each builder captures the container explicitly and receives its request, route state and parent
// only when called. Anything taken from the request must be read or copied before the builder
// returns.
void registerFoodSafetyScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registerFoodSafetyAiScreens(registrar, container);
    registrar.registerScreen(screens::foodSafetyScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // Capturing everything by reference is fine for this lambda,
                                 // since withRoutes() calls it before returning. The functions
                                 // handed to the screen live longer, so they capture the container
                                 // alone and not locals such as the parent.
                                 return withRoutes([&](FsNav nav) {
                                     FoodSafetyHomeShell shell{.leading = &AppMenuButton::leadingFor,
                                                               .account = [&container]() -> QWidget* {
                                                                   return new AccountButton(container);
                                                               }};
                                     return new FoodSafetyScreen(
                                         container, std::move(shell), std::move(nav),
                                         [&container](QWidget* context, CancellationToken alive) {
                                             return runStarterSetTailoring(context, container, alive);
                                         },
                                         parent);
                                 });
                             });
    registrar.registerScreen(screens::foodSafetySetupScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return withRoutes([&](FsNav nav) {
                                     // This screen wants a single function of a route name, so the
                                     // navigation object is copied into that function and lives as
                                     // long as it does.
                                     return new FoodSafetySetupScreen(
                                         container, &AppMenuButton::leadingFor,
                                         [nav](const QString& route) { nav.to(route); }, parent);
                                 });
                             });
    registrar.registerScreen(screens::schedulingScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // This screen takes no navigation functions, so it is made
                                 // directly without withRoutes().
                                 return new SchedulingScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::reportsScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return withRoutes([&](FsNav nav) {
                                     return new ReportsScreen(container, &AppMenuButton::leadingFor, std::move(nav), parent);
                                 });
                             });
    registrar.registerScreen(screens::entriesScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return withRoutes([&](FsNav nav) {
                                     return new EntriesScreen(container, &AppMenuButton::leadingFor, std::move(nav), parent);
                                 });
                             });
    registrar.registerScreen(
        screens::formEntryDetailScreen, [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
            // The caller may hand over the record itself beside its id. If the value is missing or
            // is not a FormEntry, the optional stays empty and the screen has only the id to go
            // by.
            const QVariant handed = request.arguments.value(QStringLiteral("entry"));
            std::optional<FormEntry> entry;
            if (handed.canConvert<FormEntry>())
                entry = handed.value<FormEntry>();
            const QString entryId = request.arguments.value(QStringLiteral("entryId")).toString();
            return withRoutes([&](FsNav nav) {
                return new FormEntryDetailScreen(container, entryId, entry, &AppMenuButton::leadingFor, std::move(nav), parent);
            });
        });
    registrar.registerScreen(screens::formsListScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return withRoutes([&](FsNav nav) {
                                     return new FormsListScreen(container, &AppMenuButton::leadingFor, std::move(nav), parent);
                                 });
                             });
    registrar.registerScreen(screens::formEntryScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The same late-filled box as in withRoutes(), written out here
                                 // because this screen asks for the router itself, and because the
                                 // pop guard below needs the screen's own type.
                                 auto from = std::make_shared<QPointer<QWidget>>();
                                 auto* screen = new FormEntryScreen(
                                     container, FormEntryOpening::fromArguments(request.arguments), &AppMenuButton::leadingFor,
                                     [from]() -> Router* {
                                         RouterView* view = *from ? RouterView::of(from->data()) : nullptr;
                                         return view ? view->router() : nullptr;
                                     },
                                     parent);
                                 *from = screen;
                                 // Back asks before answers are lost.
                                 if (RoutePage* page = RoutePage::of(parent))
                                     page->setPopGuard([screen = QPointer<FormEntryScreen>(screen)] {
                                         // The guard belongs to the page and may be asked after
                                         // the screen is destroyed. A null pointer then allows the
                                         // pop; otherwise mayClose() decides.
                                         return !screen || screen->mayClose();
                                     });
                                 return screen;
                             });
    registrar.registerScreen(screens::categoryEditorScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new CategoryEditorScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(
        screens::formBuilderScreen, [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
            // Treats an empty text like a missing argument, so a "formId" of "" reaches the
            // builder screen as no form at all. It holds the request by reference and is used only
            // before this builder returns.
            const auto given = [&request](const char* key) -> std::optional<QString> {
                const QString value = request.arguments.value(QString::fromLatin1(key)).toString();
                return value.isEmpty() ? std::nullopt : std::optional(value);
            };
            auto* screen = new FormBuilderScreen(container, &AppMenuButton::leadingFor, given("formId"),
                                                 given("template"), parent);
            // Saved: back to the page beneath, else to the forms hub.
            QObject::connect(screen, &FormBuilderScreen::finished, screen, [&container, screen] {
                // The screen is also the context object of the connection, so the connection ends
                // with it and the captured pointer is valid whenever this runs. A missing router
                // and a router with nothing beneath both lead to the forms hub.
                RouterView* view = RouterView::of(screen);
                Router* router = view ? view->router() : nullptr;
                if (router && router->canPop())
                    router->pop();
                else
                    container.read(areaGoFromProvider)(screen, QStringLiteral("foodSafetyForms"), {}, {});
            });
            return screen;
        });
}

}  // namespace

// A namespace-level const has internal linkage by default. The extern declaration in the included
// header is what makes this object visible to other sources, so that include must stay.
const FeatureModule foodSafetyModule{.openLocalRepositories = &openFoodSafetyStores,
                                     .addOverrides = &addFoodSafetyOverrides,
                                     .ticketLeftovers = &ticketFormEntryLeftovers,
                                     .registerScreens = &registerFoodSafetyScreens};

}  // namespace brelvo
