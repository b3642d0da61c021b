/*
 * Ties the customer, voucher, layby and loyalty code into the application through one table of
 * hooks, the module constant at the end. Two hooks append provider overrides to a list the caller
 * passes in, one after awaiting the customers' local copy and the other at once. Further hooks
 * take the container, to keep two providers listened to and to start the work on leftover voucher
 * payments. The last hook registers a factory per screen name; each factory reads its ids from the
 * request and hands the parent to the new widget. Screens that navigate get a callback that finds
 * its router from the screen itself, through a holder filled once the constructor has returned.
 */
#include "features/customers/customers_module.h"

#include "core/app_tasks.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_local_repository.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "features/customers/ui/customers/customer_activity_screen.h"
#include "features/customers/ui/loyalty/customer_adjust_loyalty_screen.h"
#include "features/customers/ui/customers/customer_detail_screen.h"
#include "features/customers/ui/customers/customer_edit_account_screen.h"
#include "features/customers/ui/customers/customer_profile_form.h"
#include "features/customers/ui/customers/customers_list_screen.h"
#include "features/customers/ui/laybys/layby_detail_screen.h"
#include "features/customers/ui/laybys/laybys_list_screen.h"
#include "features/customers/ui/loyalty/loyalty_programs_screen.h"
#include "features/customers/ui/vouchers/voucher_batch_screens.h"
#include "features/customers/ui/vouchers/voucher_detail_screen.h"
#include "features/customers/ui/vouchers/vouchers_list_screen.h"
#include "layout/app_menu_button.h"
#include "layout/router_view.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

#include <QPointer>

#include <memory>

namespace brelvo {

namespace {

// A coroutine that holds its parameters by reference across the wait, so the database, the clock
// and the list must all outlive the task. The override is appended only after the repository is
// ready; if opening throws, the list stays as it was.
QCoro::Task<void> openAccountCustomers(DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings)
{
    std::shared_ptr<CustomersLocalRepository> customers = co_await CustomersLocalRepository::makeDefault(database, clock);
    bindings.push_back(customersLocalRepositoryProvider.overrideWithValue(std::move(customers)));
}

// The callbacks are empty because the values don't matter here: what counts is the listening
// itself, whose handles go into `kept` and so last as long as the caller holds that list.
void startCustomersRefresher(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(customersCacheRefresherProvider, [](const auto&) {}));
    kept.push_back(container.listen(voucherClaimsBackfillProvider, [](const auto&) {}));
}

// A missing argument reads as an empty string, so a request without `customerId` and one with an
// empty id both give nullopt. Callers never get an optional holding an empty id.
std::optional<QString> customerIdOf(const ScreenRequest& request)
{
    const QString id = request.arguments.value(QStringLiteral("customerId")).toString();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

// A screen whose navigation goes within its own area: it is the context its router is found
// from, so `make` is given a way there before the screen exists.
template <typename Make>
QWidget* goingInArea(Make make)
{
    // The holder is shared because the callback is copied into the screen and must see the pointer
    // set later. It is a QPointer, so it owns nothing: the screen keeping a callback that leads
    // back to itself makes no ownership cycle, and the pointer turns null when the screen is
    // deleted.
    auto from = std::make_shared<QPointer<QWidget>>();
    // While `make` runs the holder is still empty, so a navigation asked for from within the
    // screen's constructor is dropped silently.
    QWidget* screen = make([from](const QString& name, const QMap<QString, QString>& path) {
        if (*from)
            goInArea(from->data(), name, path);
    });
    *from = screen;
    return screen;
}

void registerCustomersScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    // The factories run long after this function has returned. Capturing the reference `container`
    // by reference refers to the caller's object, not to the parameter, so it is that container
    // which must outlive the registrations.
    registrar.registerScreen(screens::customersListScreen, [&container](const ScreenRequest&, const RouteState&,
                                                                         QWidget* parent) -> QWidget* {
        // The screen is the context its router is found from, so it is known only once made.
        auto from = std::make_shared<QPointer<QWidget>>();
        auto* screen = new CustomersListScreen(
            container, &AppMenuButton::leadingFor,
            [from](const QString& name, const QMap<QString, QString>& pathParameters) {
                if (*from)
                    goInArea(from->data(), name, pathParameters);
            },
            parent);
        *from = screen;
        return screen;
    });
    registrar.registerScreen(screens::customerEditProfileScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // Takes the optional as it is, so the form can tell "no customer"
                                 // from a given id. The other customer screens flatten a missing
                                 // id to an empty string.
                                 return new CustomerEditProfileScreen(container, customerIdOf(request),
                                                                      &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::customerEditAccountScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 // Without an `add` argument `toBool()` gives false, so adding has
                                 // to be asked for explicitly.
                                 return new CustomerEditAccountScreen(
                                     container, customerIdOf(request).value_or(QString()),
                                     request.arguments.value(QStringLiteral("add")).toBool(),
                                     &AppMenuButton::leadingFor, {}, parent);
                             });
    registrar.registerScreen(screens::customerDetailScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 auto from = std::make_shared<QPointer<QWidget>>();
                                 // Wired by hand rather than with `goingInArea`, because this
                                 // callback carries query parameters as a third argument and the
                                 // helper's takes only a name and a path.
                                 auto* screen = new CustomerDetailScreen(
                                     container, customerIdOf(request).value_or(QString()), &AppMenuButton::leadingFor,
                                     [from](const QString& name, const QMap<QString, QString>& path,
                                            const QMap<QString, QString>& query) {
                                         if (*from)
                                             goInArea(from->data(), name, path, query);
                                     },
                                     {}, parent);
                                 *from = screen;
                                 return screen;
                             });
    registrar.registerScreen(screens::customerActivityScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new CustomerActivityScreen(
                                     container, customerIdOf(request).value_or(QString()), &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::customerAdjustLoyaltyScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new CustomerAdjustLoyaltyScreen(
                                     container, customerIdOf(request).value_or(QString()), &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::vouchersListScreen, [&container](const ScreenRequest&, const RouteState&,
                                                                        QWidget* parent) -> QWidget* {
        // Capturing everything by reference is enough here, since `goingInArea` calls this lambda
        // before it returns. Only `go` lives on in the screen, and it is passed by value.
        return goingInArea([&](auto go) { return new VouchersListScreen(container, &AppMenuButton::leadingFor, go, parent); });
    });
    registrar.registerScreen(screens::voucherDetailScreen, [&container](const ScreenRequest& request, const RouteState&,
                                                                         QWidget* parent) -> QWidget* {
        const QString voucherId = request.arguments.value(QStringLiteral("voucherId")).toString();
        // The two copies of `go` share one holder, so the single assignment after construction
        // makes both work.
        return goingInArea([&](auto go) { return new VoucherDetailScreen(container, voucherId, go, go, parent); });
    });
    registrar.registerScreen(screens::bulkVoucherBatchScreen, [&container](const ScreenRequest& request, const RouteState&,
                                                                            QWidget* parent) -> QWidget* {
        const QString batchId = request.arguments.value(QStringLiteral("batchId")).toString();
        return goingInArea([&](auto go) { return new BulkVoucherBatchScreen(container, batchId, go, parent); });
    });
    registrar.registerScreen(screens::laybysListScreen, [&container](const ScreenRequest&, const RouteState&,
                                                                      QWidget* parent) -> QWidget* {
        return goingInArea([&](auto go) { return new LaybysListScreen(container, &AppMenuButton::leadingFor, go, parent); });
    });
    registrar.registerScreen(screens::laybyDetailScreen, [&container](const ScreenRequest& request, const RouteState&,
                                                                       QWidget* parent) -> QWidget* {
        const QString laybyId = request.arguments.value(QStringLiteral("laybyId")).toString();
        return goingInArea([&](auto go) { return new LaybyDetailScreen(container, laybyId, go, parent); });
    });
    registrar.registerScreen(screens::loyaltyProgramsScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new LoyaltyProgramsScreen(container, &AppMenuButton::leadingFor, parent);
                             });
}

// A voucher charge a failure or a close left without its payment: on its order, or given back.
void settleVoucherPayments(ProviderContainer& container)
{
    // Handed to the application's tasks and not awaited, so this returns without waiting for the
    // payments to be settled.
    container.read(appTasksProvider).start(container.read(voucherPaymentServiceProvider).finishAllLeftOver());
}

}  // namespace

// Designated initialisers must follow the order in which `FeatureModule` declares its members, so
// a new hook goes in at its declared place. The `extern` declaration in the included header gives
// this constant external linkage; a namespace-scope const would otherwise be visible in this
// source alone.
const FeatureModule customersModule{
    .openLocalRepositories = &openAccountCustomers,
    .createStoreRepositories = [](DocumentDatabase& database, const Clock&, std::vector<Override>& bindings) {
        bindings.push_back(pendingVoucherPaymentsProvider.overrideWithValue(std::make_shared<PendingVoucherPayments>(database)));
    },
    .ticketLeftovers = &settleVoucherPayments,
    .startRefreshers = &startCustomersRefresher,
    .registerScreens = &registerCustomersScreens,
};

}  // namespace brelvo
