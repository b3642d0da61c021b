/*
 * Gathers what the settings feature gives the app into one FeatureModule value, whose hooks run
 * when its holder calls them. Three hooks append to a vector the caller owns: the staff repository
 * once it has opened, the settings repository over the database passed in, and overrides for the
 * announcer, the image picker and the register actions. The fourth gives the registrar a builder
 * per screen name, and a page comes into being only when its builder runs. The builders keep a
 * reference to the ProviderContainer and hand it to their pages.
 */
#include "features/settings/settings_module.h"

#include "common_widgets/app_messenger.h"
#include "features/print/ui/registers/register_actions_hooks.h"
#include "features/settings/data/local_settings_repository.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/services/staff_clock_service.h"
#include "features/settings/ui/adjustments/adjustments_page.h"
#include "features/settings/ui/appearance_screen.h"
#include "features/settings/ui/categories/categories_page.h"
#include "features/settings/ui/debug/debug_page.h"
#include "features/settings/ui/filters/filters_page.h"
#include "features/settings/ui/general_settings_page.h"
#include "features/settings/ui/history/payments_page.h"
#include "features/settings/ui/desktop_image_picker.h"
#include "features/settings/ui/payroll/payroll_screen.h"
#include "features/settings/ui/registers/cashups_page.h"
#include "features/settings/ui/registers/close_register_page.h"
#include "features/settings/ui/registers/register_choice.h"
#include "features/settings/ui/registers/register_screen.h"
#include "features/settings/ui/registers/register_screen_controller.h"
#include "features/settings/ui/registers/registers_page.h"
#include "features/settings/ui/registers/terminal_setup_dialogs.h"
#include "features/settings/ui/reports/sales_reports_screen.h"
#include "features/settings/ui/reports/stock_changes_report_screen.h"
#include "features/settings/ui/sales_setup_screen.h"
#include "features/settings/ui/site_select/site_select_screen.h"
#include "features/settings/ui/staff/permissions_settings_page.h"
#include "features/settings/ui/staff/users_page.h"
#include "layout/app_menu_button.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <memory>

namespace brelvo {

namespace {

// The Clock stays unnamed because nothing here needs the time; the parameter is kept so that the
// function's address fits the createStoreRepositories hook.
void createSettingsStoreRepositories(DocumentDatabase& database, const Clock&, std::vector<Override>& bindings)
{
    // overrideWithValue takes a finished object, so the repository is built during this call and
    // not when the provider is first read.
    bindings.push_back(localSettingsRepositoryProvider.overrideWithValue(
        std::make_shared<LocalSettingsRepository>(database, LocalSettingsRepository::defaultStore)));
}

// The builders capture the container by reference and can run long after this function has
// returned, so the container must outlive every use the registrar makes of them. The request is
// named only where a screen takes arguments from it.
void registerSettingsScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::siteSelectScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The raw pointer is Qt's usual ownership: a non-null parent
                                 // deletes the page with itself, and with a null parent the caller
                                 // has to. This screen is given no leading widget function.
                                 return new SiteSelectScreen(container, parent);
                             });
    registrar.registerScreen(screens::closeRegister,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // leadingFor is passed as a function and not as its result, so
                                 // registering or building the page here makes no menu button; the
                                 // page gets the means to make one.
                                 return new CloseRegisterPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::cashupsPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new CashupsPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::registersPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new RegistersPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::registerScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // A missing registerId becomes an empty string here and is passed
                                 // on as it is, so the screen has to cope with an id that matches
                                 // no register.
                                 return new RegisterScreen(container, request.arguments.value("registerId").toString(),
                                                           &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::usersPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new UsersPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::permissionsSettingsPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new PermissionsSettingsPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::salesReportsScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The tab travels as text in the request and reportsTabNamed
                                 // turns it into the screen's own value. With no tab argument it
                                 // receives an empty string, so the tab opened by default is
                                 // decided there and not here.
                                 return new SalesReportsScreen(
                                     container, reportsTabNamed(request.arguments.value(QStringLiteral("tab")).toString()),
                                     &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::payrollScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new PayrollScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::salesSetupScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new SalesSetupScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::debugPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new DebugPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::adjustmentsPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new AdjustmentsPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::categoriesPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new CategoriesPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::filtersPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new FiltersPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::generalSettingsPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new GeneralSettingsPage(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::appearanceScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new AppearanceScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::paymentsPage,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // An absent argument and an empty one both read as an empty
                                 // string, which the next line turns into "no payment chosen".
                                 const QString id = request.arguments.value(QStringLiteral("paymentId")).toString();
                                 // The page gets nullopt for an empty id, and an id such as "p7"
                                 // as an optional holding "p7". Both arms need the optional type
                                 // spelled out, as nullopt and a QString have no common type for
                                 // the conditional.
                                 return new PaymentsPage(container, id.isEmpty() ? std::nullopt : std::optional<QString>(id),
                                                         &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::stockChangesReportScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 // The empty braces pass a default value where the other pages
                                 // take leadingFor, so this report gets no menu button from here.
                                 return new StockChangesReportScreen(container, {}, parent);
                             });
}

}  // namespace

// Designated initialisers must follow the order in which FeatureModule declares its members, so a
// new hook goes in at its declared place. A const at namespace scope is private to its source file
// unless an extern declaration has been seen first, which makes the include of the module's own
// header matter.
const FeatureModule settingsModule{
    .openLocalRepositories = [](DocumentDatabase& database, const Clock& clock,
                                std::vector<Override>& bindings) -> QCoro::Task<void> {
        // The coroutine may suspend here, so the database, the clock and the vector, all held by
        // reference, must stay alive until the task finishes. The binding is added only after the
        // repository has opened; if opening throws, the vector is left as it was.
        std::shared_ptr<StaffLocalRepository> staff = co_await StaffLocalRepository::makeDefault(database, clock);
        // Until the awaited task is done this binding is missing, so the vector should not be used
        // before then.
        bindings.push_back(staffLocalRepositoryProvider.overrideWithValue(std::move(staff)));
    },
    .createStoreRepositories = &createSettingsStoreRepositories,
    .addOverrides = [](std::vector<Override>& overrides) {
        // The announcer is built from a callback, so code that reads the provider can show a
        // message without knowing about appMessengerKey.
        overrides.push_back(snackBarAnnouncerProvider.overrideWith([](Ref&) {
            return std::make_shared<SnackBarAnnouncer>(
                [](const QString& text, const QString& actionText, std::function<void()> onAction) {
                    // Clearing first lets the new message take the place of earlier ones. With ten
                    // seconds for each, a run of failures could otherwise keep stale messages on
                    // screen.
                    appMessengerKey.clearSnackBars();
                    // Long enough to read and press Retry.
                    return appMessengerKey.showSnackBar(text, actionText, std::move(onAction), SnackBar::Tone::plain,
                                                        std::chrono::seconds(10));
                });
        }));
        // The lambda's return type is deduced, so the outer unique_ptr<ImagePicker> makes it the
        // interface type; without it the factory would return a unique_ptr to DesktopImagePicker.
        overrides.push_back(
            imagePickerProvider.overrideWith([](Ref&) { return std::unique_ptr<ImagePicker>(std::make_unique<DesktopImagePicker>()); }));
        overrides.push_back(registerActionsProvider.overrideWith([](Ref&) {
            // Starting from the defaults keeps a working value in any action not replaced below.
            // The replacements are this feature's own dialogs and functions, which callers reach
            // through the provider without including their headers.
            RegisterActions actions = RegisterActions::defaults();
            actions.switchThisDevice = &switchThisDevice;
            actions.deleteRegister = &showDeleteRegisterDialog;
            actions.showAddRegisterDialog = &showAddRegisterDialog;
            actions.showTerminalSetup = &showTerminalSetup;
            // The controller is looked up in the container at each call and not captured when the
            // override is made, so the action uses whichever one the caller's container holds. The
            // id is taken by value and moved on, and the controller's result goes straight back to
            // the caller.
            actions.disconnectPaymentApi = [](ProviderContainer& container, QString registerId) {
                return container.read(registerScreenControllerProvider).disconnectPaymentApi(std::move(registerId));
            };
            return actions;
        }));
    },
    .registerScreens = &registerSettingsScreens,
};

}  // namespace brelvo
