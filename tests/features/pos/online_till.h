/*
 * Builds a provider container whose outside dependencies are replaced by members of the till, so
 * the real order services run while dockets and stock postings are recorded. The overrides point
 * back at those members without owning them, which is why the container is torn down before them.
 * A restart replaces the container alone, so the device store, the recorded lists and the site
 * settings carry over. Changes to the site reach the services after its provider is invalidated.
 */
#pragma once

// One till of site A against DynamoDB Local, as the order acceptance tests and the orders list
// screens use it: its own device store, docket printer and stock posting, optionally behind a
// relay the test cuts to take the network away.

#include "local_cloud.h"
#include "queue_over_cut_cloud.h"
#include "quiet_cart_printer.h"
#include "run_task.h"
#include "tcp_listener.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "exceptions/app_exception.h"
#include "features/inventory/services/stock/stock_posting_service.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/pos/services/order_acceptance_service.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "utils/date_extensions.h"

namespace brelvo::test {

// Prints each docket it is asked for on a loopback printer and remembers the orders.
class LoopbackDocketPrinter : public QuietCartPrinter {
public:
    // The id is recorded before anything can fail, so the list counts dockets asked for, not
    // dockets printed. With failWith set, the call throws without opening a connection.
    QCoro::Task<void> printDocket(Cart cart, bool, DocketPrint) override
    {
        printed.append(cart.id);
        if (failWith)
            throw AppException(*failWith);
        EscPosPrinter printer(PrintPaper::mm80);
        // Connects to this object's own listener by its port, so tills in one test print to
        // separate places. The connection is closed before the task ends.
        const PrintConnectResult connected = co_await printer.connect(QStringLiteral("127.0.0.1"), listener.port());
        if (!connected.success)
            throw AppException(QStringLiteral("Print failed with: ") + connected.message());
        printer.text(QStringLiteral("DOCKET ") + cart.invoiceReference());
        printer.cut();
        co_await printer.disconnect(0);
    }
    RecordingTcpListener listener;
    QStringList printed;
    std::optional<QString> failWith;
};

// Replaces real stock posting with a list of order ids. Saving a cart is ignored, so an entry
// always means that a sale was posted.
class RecordingStockPosting : public StockPostingService {
public:
    QCoro::Task<void> onCartPersisted(Cart) override { co_return; }
    QCoro::Task<void> postSale(Cart cart) override
    {
        posted.append(cart.id);
        co_return;
    }
    QStringList posted;
};

// Builds the shop that the tills load as their current site.
inline Site selfOrderShop(bool selfOrder, bool autoPrint = true)
{
    Site site;
    site.id = QStringLiteral("A");
    site.accountId = QStringLiteral("acc");
    site.name = QStringLiteral("Harbour Cafe");
    // The feature is removed first and then added on request, so the result depends on the
    // argument alone, whatever a default site enables, and the feature is not listed twice.
    site.enabledFeatures.removeAll(SiteFeature::selfOrder);
    if (selfOrder)
        site.enabledFeatures.append(SiteFeature::selfOrder);
    site.settings.autoPrintOnlineOrders = autoPrint;
    return site;
}

// The device store, the event log and the relay come from the base, so they exist before the
// container and outlive it. The table and the clock are borrowed and must outlive the till.
struct OnlineTill : QueueOverCutCloud {
    // `viaRelay`: the till reaches the shared table through this till's relay.
    explicit OnlineTill(TestTable& shared, FakeClock& clock, const QString& user = QStringLiteral("u1"),
                        bool viaRelay = false, std::vector<Override> more = {})
        : m_shared(shared), m_clock(clock), m_user(user), m_viaRelay(viaRelay), m_more(std::move(more))
    {
        // Called from the body because the overrides refer to the site, the printer and the stock
        // recorder, which are constructed by then.
        start();
    }
    // The till started again over the same device store: a fresh container and services.
    void restart()
    {
        // The subscription belongs to the old container, so it is released before that container
        // goes.
        kept = {};
        container.reset();
        start();
    }
    void start()
    {
        // The provider callbacks run after this method has returned. Capturing these by reference
        // reaches the table and the clock themselves, not something local to the call.
        TestTable& shared = m_shared;
        FakeClock& clock = m_clock;
        const QString& user = m_user;
        const bool viaRelay = m_viaRelay;
        // Objects owned by the till are handed over as shared pointers with an empty deleter, so
        // dropping the container does not destroy them. The site callback copies the member on
        // each run, which is how a later change gets through. The repositories are created anew
        // over the same database, so a restarted till finds what the earlier one saved.
        std::vector<Override> overrides{
            clockProvider.overrideWith([&clock](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentUserProvider.overrideWithValue(std::optional<AppUser>()),
            ordersLocalCacheProvider.overrideWith(
                [this, &clock](Ref&) { return std::make_unique<OrdersLocalCache>(clock, database.get()); }),
            currentCartLocalRepositoryProvider.overrideWith(
                [this, &clock](Ref&) { return std::make_unique<CurrentCartLocalRepository>(*database, clock); }),
            // The cart panel's footer lists the card payments waiting at the terminal.
            localPaymentsRepositoryProvider.overrideWith(
                [this, &clock](Ref&) { return std::make_unique<LocalPaymentsRepository>(*database, clock); }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(site); }),
            cartPrinterServiceProvider.overrideWithValue(std::shared_ptr<CartPrinterService>(&printer, [](auto*) {})),
            stockPostingServiceProvider.overrideWithValue(std::shared_ptr<StockPostingService>(&stock, [](auto*) {})),
            dynamoServiceProvider.overrideWith([this, &shared, viaRelay](Ref&) {
                // The name is copied into the callback, which the service may call later, after
                // this local is gone.
                const QString name = shared.name();
                // Both routes end at the same table; the relay only adds a place where the test
                // can break the connection.
                const QUrl endpoint = viaRelay ? relay.urlFor(shared.endpoint()) : shared.endpoint();
                return DynamoService(localDynamoClient(endpoint), [name] { return name; });
            })};
        // The extra overrides are copied, not moved, so that a restart can apply them again.
        for (const Override& override : m_more)
            overrides.push_back(override);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        // With an empty user the id is left unset, which is how a test gets a till with nobody
        // signed in.
        if (!user.isEmpty())
            container->read(currentUserIdProvider.notifier()).set(user);
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        // The site, user and account ids are set before the site is first listened to. The
        // subscription is kept in a member so it lasts as long as the container.
        kept = container->listen(currentSiteProvider, [](const auto&) {});
        // Loading the site is asynchronous, so the wait lets a test use the till straight after
        // building or restarting it.
        waitUntil([&] { return container->read(currentSiteProvider).hasValue(); });
    }
    ~OnlineTill()
    {
        kept = {};
        container.reset();
    }
    // Looked up on each call, so after a restart it gives the new container's service. A reference
    // kept from before the restart must not be used.
    OrderAcceptanceService& orders() { return container->read(orderAcceptanceServiceProvider); }
    CartsRemoteRepository& cloud() { return container->read(cartsRemoteRepositoryProvider); }

    TestTable& m_shared;
    FakeClock& m_clock;
    QString m_user;
    bool m_viaRelay;
    // Kept, like the constructor's other arguments, so that start can run again with the same
    // setup.
    std::vector<Override> m_more;
    Site site = selfOrderShop(true);
    LoopbackDocketPrinter printer;
    RecordingStockPosting stock;
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container, so it would also be destroyed before it.
    ProviderSubscription kept;
};

}  // namespace brelvo::test
