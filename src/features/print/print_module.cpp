/*
 * Connects printing to the rest of the application through one constant of function pointers,
 * printModule. Its functions bind the local store, lend printing and previews to the customer
 * screens, offer unconfirmed receipt e-mails for a decision, register synchronised types, start
 * refreshers and register two screens. The callbacks hold a reference to the ProviderContainer and
 * read services from it when they run, so the container must outlive them. Listeners and
 * registrations last beyond their function because their handles go into the caller's KeptAlive
 * list.
 */
#include "features/print/print_module.h"

#include "base/clock_provider.h"
#include "core/connectivity/kept_sends.h"
#include "core/sync/sync_coordinator.h"
#include "features/customers/ui/customer_print_hooks.h"
#include "features/print/services/documents/customer_statement_print_service.h"
#include "features/print/services/documents/voucher_printer_service.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/email/receipt_email_queue.h"
#include "features/print/ui/printers/printers_page.h"
#include "features/print/ui/setup/registers_printers_screen.h"
#include "features/print/ui/previews/statement_preview_screen.h"
#include "features/print/ui/previews/layby_preview_screen.h"
#include "features/print/ui/previews/voucher_preview_screen.h"
#include "layout/app_menu_button.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"
#include "utils/date_extensions.h"

namespace brelvo {

namespace {

// The repository is built right here on the given database, not on first use. The clock is part of
// the common signature and is not needed, so it has no name.
void createPrintStoreRepositories(DocumentDatabase& database, const Clock&, std::vector<Override>& bindings)
{
    bindings.push_back(printSetupLocalRepositoryProvider.overrideWithValue(
        std::make_shared<PrintSetupLocalRepository>(database, PrintSetupLocalRepository::defaultStore)));
}

// The e-mails whose send may have gone out, for the connection panel.
void addPrintOverrides(std::vector<Override>& overrides)
{
    // The customer screens' statements are laid out, previewed and printed here.
    overrides.push_back(customerPrintHooksProvider.overrideWith([](Ref& ref) {
        // Capturing this local reference by reference binds the lambdas to the container itself,
        // so they stay usable after this function returns. Each hook reads its service when
        // called, so building the hooks reads no print service. Arguments arrive by value and are
        // moved on.
        ProviderContainer& container = ref.container();
        return CustomerPrintHooks{
            .showStatementPreview = [&container](QWidget* context, Customer customer) {
                return showStatementPreview(context, container, std::move(customer));
            },
            .printStatement = [&container](Customer customer) {
                return container.read(customerStatementServiceProvider).printStatement(std::move(customer));
            },
            .showVoucherPrintPreview = [&container](QWidget* context, Voucher voucher) {
                return showVoucherPrintPreview(context, container, std::move(voucher));
            },
            .printVoucher = [&container](Voucher voucher) {
                return container.read(voucherPrinterServiceProvider).printVoucher(std::move(voucher));
            },
            .printVouchers = [&container](QList<Voucher> vouchers, CustomerPrintHooks::VoucherProgress onProgress) {
                return container.read(voucherPrinterServiceProvider).printMultipleVouchers(std::move(vouchers), std::move(onProgress));
            },
            .showLaybyPrintPreview = [&container](QWidget* context, Layby layby) {
                return showLaybyPrintPreview(context, container, std::move(layby));
            }};
    }));
    overrides.push_back(keptSendsProvider.overrideWith([](Ref& ref) {
        ProviderContainer& container = ref.container();
        return KeptSends{
            .list =
                [&container] {
                    // The list is built afresh at each call, so it reflects the queue at that
                    // moment and not at the time the override was created.
                    const Clock& clock = container.read(clockProvider);
                    QList<KeptSend> sends;
                    for (const QJsonObject& email : container.read(receiptEmailQueueProvider).unconfirmed()) {
                        // The start is shown in the clock's time zone, which need not be that of
                        // the machine: a start stored as 01:30 UTC reads as 13:30 in a zone twelve
                        // hours ahead.
                        const QDateTime started = QDateTime::fromString(email.value("startedAt").toString(), Qt::ISODateWithMs)
                                                      .toTimeZone(clock.timeZone());
                        // The id comes first because sendAgain and dismiss need it to find the
                        // e-mail. All three texts go into one arg() call, which fills the places
                        // in a single pass; with chained calls, a subject containing "%2" would be
                        // taken for a place to fill.
                        sends.append({email.value("id").toString(),
                                      QStringLiteral("\"%1\" to %2, %3, may not have gone out.")
                                          .arg(email.value("subject").toString(), email.value("to").toString(),
                                               formatDateTime(started))});
                    }
                    return sends;
                },
            .sendAgain = [&container](QString id) -> QCoro::Task<void> {
                // The id is a parameter by value, so it lives in the coroutine's own frame. A
                // captured id would live in the lambda object and could be gone when the coroutine
                // resumes.
                co_await container.read(receiptEmailQueueProvider).sendAgain(std::move(id));
            },
            .dismiss = [&container](QString id) { container.read(receiptEmailQueueProvider).dismiss(id); }};
    }));
}

// Printers and print jobs are synchronised as two types, each under its own name. The strings are
// the keys given to the coordinator, so renaming one changes which records it stands for. The
// returned handles are stored in `kept` so that they do not end with this function.
void registerPrintEntityTypes(ProviderContainer& container, SyncCoordinator& coordinator, KeptAlive& kept)
{
    kept.push_back(registerListenedRepository(container, coordinator, QStringLiteral("printer"), printersSyncProvider));
    kept.push_back(
        registerListenedRepository(container, coordinator, QStringLiteral("printJob"), printJobsSyncProvider));
}

// The callbacks are empty because the values do not matter here: listening is what keeps the two
// providers in use, for as long as `kept` holds the handles.
void startPrintRefreshers(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(printSetupRefresherProvider, [](const auto&) {}));
    kept.push_back(container.listen(printSetupNowProvider, [](const auto&) {}));
}

// The lambdas create a new screen at each call and ignore the request and route state, so neither
// screen takes arguments from its route. The parent passed to the constructor is what ties the
// plain `new` to an owner, as is usual for Qt widgets.
void registerPrintScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::registersPrintersScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new RegistersPrintersScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::printersPage,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new PrintersPage(container, &AppMenuButton::leadingFor, parent);
                             });
}

}  // namespace

// The functions above are local to this file, so this constant is the way to reach them.
// Designated initialisers must follow the order in which FeatureModule declares its members; an
// entry out of order does not compile.
const FeatureModule printModule{.createStoreRepositories = &createPrintStoreRepositories,
                                .addOverrides = &addPrintOverrides,
                                .registerEntityTypes = &registerPrintEntityTypes,
                                .startRefreshers = &startPrintRefreshers,
                                .registerScreens = &registerPrintScreens};

}  // namespace brelvo
