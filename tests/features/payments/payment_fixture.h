/*
 * PaymentFixture assembles a container in which the cart service, repositories and event log work
 * on a temporary database, while printing, vouchers, audit and PIN approval go to recording
 * doubles. Its constructor fills in the clock and site, builds the overrides from its own members,
 * creates the container, then selects the site, user and register. Tests act through carts() or a
 * screen and read the outcome from the cart provider, the pending events or the doubles' records.
 * Most overrides point into the fixture, so the container must not outlive it.
 */
#pragma once

// The current cart on a real cart service over a scratch local database, with the doubles the
// payment screens meet: a recording printer, a recording audit trail, a PIN prompt that
// records each request and approves or refuses as told, and a site with one register.

#include "fake_clock.h"
#include "features/customers/customer_stubs.h"
#include "quiet_cart_printer.h"
#include "recording_audit.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "base/di/provider_container.h"
#include "core/storage/document_database.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "core/sync/local_event_log.h"
#include "core/permissions/permission_providers.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_repository.h"
#include "features/customers/data/loyalty_sync_repositories.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/payments/services/register_payment_config.h"
#include "features/payments/ui/start_payment.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/payment_cart.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "utils/logging_providers.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace brelvo::test {

class RecordingCartPrinter : public QuietCartPrinter {
public:
    // A "drawer" entry has no cart, so check the kind before dereferencing cart. The layby fields
    // are filled for receipts alone.
    struct Print {
        QString kind;   // "docket", "receipt", "drawer"
        std::optional<Cart> cart;
        bool autoOnly = false;
        QList<Voucher> vouchers;
        std::optional<Layby> layby{};
        std::optional<LaybyTransaction> laybyTransaction{};
    };
    QCoro::Task<void> printDocket(Cart cart, bool autoOnly, DocketPrint) override
    {
        prints.push_back({"docket", cart, autoOnly, {}});
        co_return;
    }
    QCoro::Task<void> printReceipt(Cart cart, bool autoOnly, QList<Voucher> vouchers, std::optional<Layby> layby,
                                   std::optional<LaybyTransaction> transaction) override
    {
        prints.push_back({"receipt", cart, autoOnly, vouchers, layby, transaction});
        co_return;
    }
    QCoro::Task<void> openCashDrawer() override
    {
        prints.push_back({"drawer", {}, false, {}});
        co_return;
    }
    // Returns copies in printing order, so a result stays valid when later prints make the vector
    // grow.
    std::vector<Print> of(const QString& kind) const
    {
        std::vector<Print> found;
        for (const Print& print : prints)
            if (print.kind == kind)
                found.push_back(print);
        return found;
    }
    std::vector<Print> prints;
};

// Issues every voucher it is asked for, as the cloud would.
struct IssuingVoucherService : VoucherServiceStub {
    QCoro::Task<Voucher> issueVoucher(double amount, std::optional<QString>, std::optional<QString> customerName, QString,
                                      std::optional<QString>, QString, QString) override
    {
        // The counter goes up before it is formatted and is padded to three digits, so the first
        // code is GIFT-001 and the tenth GIFT-010. Codes are unique within one service object.
        Voucher voucher{.code = QStringLiteral("GIFT-%1").arg(++issued, 3, 10, QChar(u'0')), .originalValue = amount};
        voucher.customerName = customerName;
        co_return voucher;
    }
    int issued = 0;
};

// Stands in for the customer records' sender: keeps its changes queued, applies nothing.
struct HeldChanges : SyncRepository {
    AfterCommit applyCreate(const QJsonObject&) override { return {}; }
    AfterCommit applyUpdate(const QJsonObject&) override { return {}; }
    AfterCommit applyDelete(const QJsonObject&) override { return {}; }
    // Fails every send, so a drained change does not count as delivered and tests can still find
    // it among the pending events.
    QCoro::Task<void> syncToRemote(SyncEvent, CancellationToken) override
    {
        throw std::runtime_error("held for the test");
        // Not reached, but a co_return in the body is what makes this a coroutine: the exception
        // is then stored in the task and thrown to whoever awaits it, instead of leaving the call
        // itself.
        co_return;
    }
};

struct PaymentPermissions : PermissionContext {
    // The signed-in person is staff while refunds ask for a manager, so a refund has to go through
    // the PIN prompt. Raising the first argument to manager would take the prompt out of the
    // refund tests.
    PermissionService service{Permissions::staff, true, false, {{Capability::refund, Permissions::manager}}};
    QList<StaffEntry> staff{{"s1", "Sam", true, true, {Permissions::staff}},
                            {"m1", "Mia", true, true, {Permissions::manager}}};
    PermissionService permissionService() const override { return service; }
    std::optional<QString> currentStaffId() const override { return QString("s1"); }
    QList<StaffEntry> staffList() const override { return staff; }
};

struct PaymentPinPrompt : OverridePinPrompt {
    int asked = 0;
    bool approve = true;
    // Counts the request before answering, so refused requests count too. On approval the approver
    // is reported before the result is returned, and is the same m1 as in the staff list above.
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)> onApprover) override
    {
        ++asked;
        if (approve)
            onApprover(StaffEntry{"m1", "Mia", true, true, {Permissions::manager}});
        co_return approve;
    }
};

struct PaymentOverrideLog : OverrideAuditLog {
    QCoro::Task<void> logPermissionOverride(QJsonObject) override { co_return; }
};

// One counter printer whose receipt job prints by itself once a sale is paid.
inline Override receiptsPrintWhenPaid()
{
    PrinterDevice counter{.id = "p1", .name = "Counter", .address = "10.0.0.5"};
    // The job finds its printer by id, so printerIds has to name the counter's "p1". With
    // autoPrint on, a paid sale prints its receipt without anyone asking.
    PrintJob receipt{.id = "j1", .kind = PrintJobKind::receipt, .name = "Receipt", .printerIds = {"p1"}, .autoPrint = true};
    return printSetupNowProvider.overrideWithValue(
        std::make_shared<PrintSetup>(QList<PrinterDevice>{counter}, QList<PrintJob>{receipt}));
}

// The scenario string travels inside the config, so a test chooses the terminal's behaviour by
// passing another name.
inline PaymentApiConfig practiceTerminal(const QString& scenario = QStringLiteral("success_fast"))
{
    return PaymentApiConfig::flexible(QStringLiteral("virtual-terminal"), QJsonObject{{"scenario", scenario}});
}

// Tests that need a closed or switched-off register start from this one and replace its state or
// set the flag.
inline Register openRegister(const QString& id = QStringLiteral("r1"))
{
    Register till{.id = id, .name = QStringLiteral("Front")};
    till.state = RegisterState{.name = QStringLiteral("OPEN")};
    return till;
}

// Owns everything the container's overrides refer to. Members are initialised in declaration order
// before the constructor body runs, which is why the container is built in the body, once the
// clock and site have their values.
struct PaymentFixture {
    explicit PaymentFixture(std::vector<Register> registers = {openRegister()},
                            std::optional<PaymentApiConfig> terminal = std::nullopt, std::vector<Override> more = {})
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        site.id = QStringLiteral("A");
        site.name = QStringLiteral("Harbour Cafe");
        for (const Register& till : registers)
            site.registers.push_back(till);
        // Only the first register is marked as having a terminal, and it stores just the provider
        // name. The full config comes from the registerPaymentConfigProvider override below, which
        // gives the same answer for any register id.
        if (terminal && !site.registers.isEmpty())
            site.registers.first().paymentApi = StoredPaymentApi{{{"apiType", terminal->provider()}}};
        // The doubles are plain members, so their shared_ptrs carry deleters that do nothing: the
        // container may drop them without deleting part of the fixture. The site is copied here,
        // so changing the member later does not change what currentSiteProvider gives.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            debugLoggerProvider.overrideWithValue(std::shared_ptr<DebugLoggerService>(&logger, [](DebugLoggerService*) {})),
            localEventLogProvider.overrideWithValue(log),
            currentUserProvider.overrideWithValue(std::optional<AppUser>()),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            currentCartLocalRepositoryProvider.overrideWithValue(std::make_shared<CurrentCartLocalRepository>(*database, clock)),
            localPaymentsRepositoryProvider.overrideWithValue(std::make_shared<LocalPaymentsRepository>(*database, clock)),
            pendingVoucherPaymentsProvider.overrideWithValue(std::make_shared<PendingVoucherPayments>(*database)),
            ordersLocalCacheProvider.overrideWith([this](Ref&) { return std::make_unique<OrdersLocalCache>(clock, database.get()); }),
            voucherServiceProvider.overrideWithValue(std::shared_ptr<VoucherService>(&vouchers, [](VoucherService*) {})),
            auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](AuditService*) {})),
            cartPrinterServiceProvider.overrideWithValue(std::shared_ptr<CartPrinterService>(&printer, [](CartPrinterService*) {})),
            permissionGuardProvider.overrideWithValue(std::make_shared<PermissionGuard>(permissions, pin, overrideLog, elevation)),
            registerPaymentConfigProvider.overrideWith(
                [terminal](Ref&, const QString&) -> QCoro::Task<std::optional<PaymentApiConfig>> { co_return terminal; }),
            // The till pays as the payments module has it do.
            tillPaymentsProvider.overrideWith([](Ref& ref) { return tillPaymentsOf(ref.container()); }),
        };
        // Taken by non-const reference so each override can be moved out; the parameter is not
        // used again afterwards.
        for (Override& override : more)
            overrides.push_back(std::move(override));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(site.id);
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        // The first register is the current one. With an empty list the id is nullopt, which is
        // how the case of a site without registers is set up.
        container->read(currentRegisterIdProvider.notifier()).set(site.registers.isEmpty() ? std::nullopt : std::optional(site.registers.first().id));
        // Keeps a listener on the cart for the fixture's whole life. The callback is empty because
        // the helpers below poll currentCartNow instead.
        watching = container->listen(cartProvider, [](const AsyncValue<std::optional<Cart>>&) {});
        SyncCoordinator& queue = container->read(syncCoordinatorProvider);
        // One sender serves both entity types, so loyalty and layby changes pile up as pending
        // events. A test that wants them delivered registers another repository for the type after
        // the fixture is built.
        for (const QString& type : {LoyaltySyncRepository::entityType, LaybyPaymentSyncRepository::entityType})
            queue.registerRepository(type, held);
    }
    // Drops the subscription before its container, and the container before the members its
    // overrides point at. A test may already have done both by hand; doing it again on empty
    // values has no effect.
    ~PaymentFixture()
    {
        watching = {};
        container.reset();
    }

    CartService& carts() { return container->read(cartServiceProvider); }
    LocalPaymentsRepository& pending() { return container->read(localPaymentsRepositoryProvider); }
    // Gives a copy of the cart once one has loaded. Later changes do not show in it, so call again
    // after each step that alters the cart.
    Cart cart()
    {
        waitUntil([this] { return currentCartNow(*container).has_value(); });
        return *currentCartNow(*container);
    }
    // Waits until the screens' copy of the cart satisfies `condition`.
    template <typename Condition>
    bool cartBecomes(Condition condition)
    {
        return waitUntil([&] {
            const std::optional<Cart> now = currentCartNow(*container);
            return now && condition(*now);
        });
    }
    // The line count is read before the add, so the wait ends when the provider's copy has grown
    // and not merely when the service call is done. The id doubles as the name, and the price as
    // the base price.
    void addLine(const QString& id, double price, std::optional<ProductType> type = std::nullopt)
    {
        const int before = cart().items.size();
        runTask(carts().addItem(CartItem{.id = id, .productType = type, .name = id, .basePrice = price, .price = price, .quantity = 1}));
        cartBecomes([before](const Cart& c) { return c.items.size() > before; });
    }
    // Looks at pending events alone, so a change disappears from the result once it has been
    // delivered. Tests use this to tell held changes from sent ones.
    QList<SyncEvent> queued(const QString& entityType)
    {
        QList<SyncEvent> found;
        for (const SyncEvent& event : log->getPending())
            if (event.entityType == entityType)
                found.push_back(event);
        return found;
    }

    // The order of the members below matters: the database file lies in this directory, the logger
    // takes the clock, and the event log takes the database and the clock. Destruction runs the
    // other way, so the database is closed before its directory is removed.
    QTemporaryDir directory;
    FakeClock clock;
    DebugLoggerService logger{clock};
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    RecordingAudit audit;
    RecordingCartPrinter printer;
    IssuingVoucherService vouchers;
    std::shared_ptr<HeldChanges> held = std::make_shared<HeldChanges>();
    PaymentPermissions permissions;
    PaymentPinPrompt pin;
    PaymentOverrideLog overrideLog;
    ElevatedAccessHolder elevation;
    Site site;
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container, so that even plain member destruction releases the
    // subscription first.
    ProviderSubscription watching;
};

}  // namespace brelvo::test
