#include "fake_clock.h"
#include "recording_audit.h"
#include "run_task.h"
#include "tcp_listener.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/cart_printer_service/network_cart_printer_service.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/payment_cart.h"
#include "features/print/model/capture_printer.h"
#include "features/print/services/printers/esc_pos_encoder.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/date_extensions.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// A port on loopback that nothing listens on.
QString closedAddress()
{
    QTcpServer taken;
    taken.listen(QHostAddress::LocalHost);
    return QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
}

QString addressOf(const test::RecordingTcpListener& listener)
{
    return QStringLiteral("127.0.0.1:%1").arg(listener.port());
}

CartItem printLine(const QString& id, const QString& name, const QString& category, double quantity = 1)
{
    return CartItem{.id = id,
                    .productId = QStringLiteral("p-") + id,
                    .categoryId = category,
                    .name = name,
                    .basePrice = 5,
                    .price = 5 * quantity,
                    .quantity = quantity};
}

// The current cart on a real cart service over a scratch store, this register's printers from a
// print setup the test writes, the fake clock in Auckland and a recording audit trail.
class CartPrinting : public testing::Test {
protected:
    CartPrinting()
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        site.id = QStringLiteral("A");
        site.name = QStringLiteral("Harbour Cafe");
        site.registers.push_back(Register{.id = QStringLiteral("r1"), .name = QStringLiteral("Front")});
        open();
    }
    ~CartPrinting() override { close(); }

    void open()
    {
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            localEventLogProvider.overrideWithValue(log),
            currentUserProvider.overrideWithValue(std::optional<AppUser>(AppUser{.name = QStringLiteral("Ana")})),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(site); }),
            currentCartLocalRepositoryProvider.overrideWithValue(
                std::make_shared<CurrentCartLocalRepository>(*database, clock)),
            localPaymentsRepositoryProvider.overrideWithValue(
                std::make_shared<LocalPaymentsRepository>(*database, clock)),
            ordersLocalCacheProvider.overrideWith(
                [this](Ref&) { return std::make_unique<OrdersLocalCache>(clock, database.get()); }),
            auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](AuditService*) {})),
            printSetupNowProvider.overrideWith([this](Ref&) { return setup; }),
            productsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Product>> { co_return {}; }),
        };
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(site.id);
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r1"));
        watching = container->listen(cartProvider, [](const AsyncValue<std::optional<Cart>>&) {});
        test::waitUntil([this] { return container->read(currentSiteProvider).hasValue(); });
    }
    void close()
    {
        watching = {};
        container.reset();
    }

    // One job of `kind` on its own printer, in print order.
    PrintTarget addJob(PrintJobKind kind, const QString& name, const QString& address, QStringList categories = {})
    {
        PrinterDevice printer = PrinterDevice::create(name, address);
        PrintJob job = PrintJob::create(kind, name);
        job.categories = std::move(categories);
        job.printerIds = {printer.id};
        QList<PrinterDevice> printers = setup.allPrinters();
        QList<PrintJob> jobs = setup.allJobs();
        printers.append(printer);
        jobs.append(job);
        useSetup(PrintSetup(printers, jobs));
        return PrintTarget{job, printer};
    }
    void useSetup(PrintSetup changed)
    {
        setup = std::move(changed);
        container->invalidate(printSetupNowProvider);
    }
    void moveTo(const PrintTarget& target, const QString& address)
    {
        QList<PrinterDevice> printers = setup.allPrinters();
        for (PrinterDevice& printer : printers)
            if (printer.id == target.printer.id)
                printer.address = address;
        useSetup(PrintSetup(printers, setup.allJobs()));
    }

    NetworkCartPrinterService& service()
    {
        return static_cast<NetworkCartPrinterService&>(container->read(cartPrinterServiceProvider));
    }
    CartService& carts() { return container->read(cartServiceProvider); }
    Cart cart()
    {
        test::waitUntil([this] { return currentCartNow(*container).has_value(); });
        return test::runTask(container->read(currentCartLocalRepositoryProvider).fetchCart());
    }
    void addLines(const QList<CartItem>& lines)
    {
        for (const CartItem& item : lines)
            test::runTask(carts().addItem(item));
    }

    // Drives a print, moving the clock over the fixed waits (never as far as a connection's
    // time-out), and gives what it failed with.
    std::optional<QString> run(QCoro::Task<void> task)
    {
        test::waitUntil([&] {
            if (const auto due = clock.nextDueIn(); due && *due <= 500ms)
                clock.advance(*due);
            return task.isReady();
        });
        try {
            test::runTask(std::move(task));
        } catch (const AppException& error) {
            return error.userMessage();
        }
        return std::nullopt;
    }
    QStringList sentIds()
    {
        QStringList ids;
        for (const CartItem& item : cart().sent)
            ids.append(item.id.value_or(QString()));
        return ids;
    }
    std::vector<test::RecordedEvent> audited(AuditAction action) const
    {
        std::vector<test::RecordedEvent> found;
        for (const test::RecordedEvent& event : audit.events)
            if (event.action == action)
                found.push_back(event);
        return found;
    }

    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("Pacific/Auckland"))};
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    test::RecordingAudit audit;
    Site site;
    PrintSetup setup;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription watching;
};

TEST_F(CartPrinting, AnUnreachableBarKeepsOnlyItsLinesUnsentAndTheNextPrintSendsThemThere)
{
    test::RecordingTcpListener kitchen;
    addJob(PrintJobKind::docket, QStringLiteral("Kitchen"), addressOf(kitchen), {"food"});
    const PrintTarget bar = addJob(PrintJobKind::docket, QStringLiteral("Bar"), closedAddress(), {"drinks"});
    addLines(
        {printLine("l1", "Burger", "food"), printLine("l2", "Pale ale", "drinks"), printLine("l3", "Fries", "food")});

    EXPECT_EQ(run(service().printDocket(cart())), "Print failed with: Bar: Error. Printer connection timeout");
    ASSERT_TRUE(kitchen.waitForBytes(1));
    ASSERT_TRUE(test::waitUntil([&] { return kitchen.received().contains("Fries"); }));
    EXPECT_TRUE(kitchen.received().contains("Burger"));
    EXPECT_FALSE(kitchen.received().contains("Pale ale"));
    EXPECT_EQ(sentIds(), (QStringList{"l1", "l3"}));
    ASSERT_EQ(audited(AuditAction::docketPrinted).size(), 1u);
    EXPECT_EQ(audited(AuditAction::docketPrinted)[0].details,
              (QJsonObject{{"printerName", "Kitchen"}, {"printerIp", "127.0.0.1"}}));

    test::RecordingTcpListener barNow;
    moveTo(bar, addressOf(barNow));
    kitchen.clear();
    EXPECT_EQ(run(service().printDocket(cart())), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return barNow.received().contains("Pale ale"); }));
    EXPECT_FALSE(barNow.received().contains("Burger"));
    EXPECT_EQ(kitchen.connectionCount(), 1) << "the kitchen had all of its lines";
    EXPECT_TRUE(barNow.received().contains("Taken by")) << "the user names who took the order";
    EXPECT_EQ(sentIds(), (QStringList{"l1", "l2", "l3"}));

    EXPECT_EQ(run(service().printDocket(cart())), std::nullopt);  // nothing new
    EXPECT_EQ(barNow.connectionCount(), 1);
    EXPECT_EQ(audited(AuditAction::docketPrinted).size(), 2u);
}

TEST_F(CartPrinting, ASendAndAnAutomaticDocketStartedTogetherSendEachLineOnce)
{
    test::RecordingTcpListener kitchen;
    PrintTarget target = addJob(PrintJobKind::docket, QStringLiteral("Kitchen"), addressOf(kitchen));
    target.job.autoPrint = true;  // prints by itself once paid, as the register leaves it to the job
    useSetup(PrintSetup(setup.allPrinters(), {target.job}));
    addLines({printLine("l1", "Burger", "food", 2), printLine("l2", "Pale ale", "drinks")});
    const Cart before = cart();

    QCoro::Task<void> send = service().printDocket(before);
    QCoro::Task<void> automatic = service().printDocket(before, true);
    EXPECT_EQ(run(std::move(send)), std::nullopt);
    EXPECT_EQ(run(std::move(automatic)), std::nullopt);

    ASSERT_TRUE(test::waitUntil([&] { return kitchen.received().contains("Pale ale"); }));
    EXPECT_EQ(kitchen.received().count("Burger"), 1);
    EXPECT_EQ(kitchen.received().count("Pale ale"), 1);
    EXPECT_EQ(kitchen.connectionCount(), 1);
    EXPECT_EQ(sentIds(), (QStringList{"l1", "l2"}));
}

TEST_F(CartPrinting, WhatADocketPrintCoversAndRecords)
{
    struct Case {
        const char* name;
        DocketPrint what;
        bool autoOnly;
        bool registerPrintsDocketsWhenPaid;
        bool printed;
        bool copyBanner;
        QStringList sentAfter;
    };
    const std::vector<Case> cases{
        {"changes", DocketPrint::changes, false, false, true, false, {"l1", "l2"}},
        {"copy of an empty kitchen copy: every line", DocketPrint::copy, false, false, true, true, {}},
        {"whole", DocketPrint::whole, false, false, true, false, {}},
        {"automatic on a register that prints no dockets when paid",
         DocketPrint::changes,
         true,
         false,
         false,
         false,
         {}},
        {"automatic on a register that does", DocketPrint::changes, true, true, true, false, {"l1", "l2"}},
    };
    test::RecordingTcpListener kitchen;
    addJob(PrintJobKind::docket, QStringLiteral("Kitchen"), addressOf(kitchen));
    addLines({printLine("l1", "Burger", "food"), printLine("l2", "Pale ale", "drinks")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::runTask(carts().markSent(cart().id, {}));
        site.registers.first().docketsWhenPaid = c.registerPrintsDocketsWhenPaid;
        container->invalidate(currentSiteProvider);
        test::waitUntil([this] { return container->read(currentSiteProvider).hasValue(); });
        kitchen.clear();
        const int connections = kitchen.connectionCount();

        EXPECT_EQ(run(service().printDocket(cart(), c.autoOnly, c.what)), std::nullopt);
        if (c.printed) {
            ASSERT_TRUE(test::waitUntil([&] { return kitchen.received().contains("Pale ale"); }));
            EXPECT_TRUE(kitchen.received().contains("Burger"));
            EXPECT_EQ(kitchen.received().contains(" COPY "), c.copyBanner);
            EXPECT_EQ(kitchen.received().contains("Printed again by"), c.copyBanner);
        } else {
            EXPECT_EQ(kitchen.connectionCount(), connections);
        }
        EXPECT_EQ(sentIds(), c.sentAfter);
    }
}

TEST_F(CartPrinting, LinesNoDocketJobTakesAreRecordedAsSentWithoutPrinting)
{
    test::RecordingTcpListener kitchen;
    addJob(PrintJobKind::docket, QStringLiteral("Kitchen"), addressOf(kitchen), {"food"});
    addLines({printLine("l1", "Pale ale", "drinks")});
    EXPECT_EQ(run(service().printDocket(cart())), std::nullopt);
    EXPECT_EQ(kitchen.connectionCount(), 0);
    EXPECT_EQ(sentIds(), QStringList{"l1"});
}

TEST_F(CartPrinting, ReceiptsStopAtTheFirstUnreachablePrinter)
{
    test::RecordingTcpListener counter;
    addJob(PrintJobKind::receipt, QStringLiteral("Front"), closedAddress());
    addJob(PrintJobKind::receipt, QStringLiteral("Counter"), addressOf(counter));
    addLines({printLine("l1", "Burger", "food")});
    EXPECT_EQ(run(service().printReceipt(cart())), "Print failed with: Front: Error. Printer connection timeout");
    EXPECT_EQ(counter.connectionCount(), 0);
    EXPECT_TRUE(audited(AuditAction::receiptPrinted).empty());
}

TEST_F(CartPrinting, AReceiptCarriesTheSiteNameAndIsAudited)
{
    test::RecordingTcpListener counter;
    addJob(PrintJobKind::receipt, QStringLiteral("Counter"), addressOf(counter));
    addLines({printLine("l1", "Burger", "food")});
    EXPECT_EQ(run(service().printReceipt(cart())), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return counter.received().contains(EscPosEncoder(PrintPaper::mm80).cut()); }));
    EXPECT_TRUE(counter.received().contains("Harbour Cafe"));
    EXPECT_TRUE(counter.received().contains("Burger"));
    ASSERT_EQ(audited(AuditAction::receiptPrinted).size(), 1u);
    EXPECT_EQ(audited(AuditAction::receiptPrinted)[0].details["printerName"], "Counter");
}

TEST_F(CartPrinting, TheDrawerOpensOnTheFirstReceiptPrinterWithAnAddress)
{
    test::RecordingTcpListener drawer;
    addJob(PrintJobKind::receipt, QStringLiteral("Unplugged"), QString());
    addJob(PrintJobKind::receipt, QStringLiteral("Front"), addressOf(drawer));
    EXPECT_EQ(run(service().openCashDrawer()), std::nullopt);
    const QByteArray pulse("\x1b\x70\x30\x33\x30", 5);
    ASSERT_TRUE(test::waitUntil([&] { return drawer.received().contains(pulse); }));
    EXPECT_EQ(drawer.connectionCount(), 1);

    useSetup(PrintSetup());
    addJob(PrintJobKind::receipt, QStringLiteral("Gone"), closedAddress());
    EXPECT_EQ(run(service().openCashDrawer()), std::nullopt) << "a drawer that cannot be reached is no failure";
}

// A print still on the wire when the app goes (a test's container, a closing till) finishes
// without reaching the container, its cart store or its audit trail.
TEST_F(CartPrinting, APrintThatOutlivesTheAppTouchesNothingOfIt)
{
    const std::pair<PrintJobKind, std::function<QCoro::Task<void>(const Cart&)>> prints[] = {
        {PrintJobKind::receipt, [this](const Cart& now) { return service().printReceipt(now); }},
        {PrintJobKind::docket, [this](const Cart& now) { return service().printDocket(now); }},
    };
    for (const auto& [kind, print] : prints) {
        close();
        setup = PrintSetup();
        open();
        test::RecordingTcpListener printer;
        addJob(kind, QStringLiteral("Counter"), addressOf(printer));
        addLines({printLine("l1", "Burger", "food")});
        QCoro::Task<void> printing = print(cart());
        // Held in the wait before it hangs up, with the whole page sent.
        ASSERT_TRUE(test::waitUntil([&] {
            if (const auto due = clock.nextDueIn(); due && *due < NetworkCartPrinterService::beforeDisconnect)
                clock.advance(*due);
            return printer.received().contains(EscPosEncoder(PrintPaper::mm80).cut());
        })) << int(kind);
        close();
        clock.advance(NetworkCartPrinterService::beforeDisconnect);
        ASSERT_TRUE(test::waitUntil([&] { return printing.isReady(); })) << int(kind);
        EXPECT_NO_THROW(test::runTask(std::move(printing))) << int(kind);
        EXPECT_TRUE(audited(AuditAction::receiptPrinted).empty()) << int(kind);
        EXPECT_TRUE(audited(AuditAction::docketPrinted).empty()) << int(kind);
    }
}

TEST_F(CartPrinting, ADocketWrittenOnACaptureNamesTheStaffMemberOrUser)
{
    addLines({printLine("l1", "Burger", "food")});
    CapturePrinter capture(PrintPaper::mm58);
    test::runTask(service().printDocketToPrinter(capture, std::nullopt, cart(), cart().items, QStringLiteral("GRILL")));
    bool taken = false;
    for (const PrintCommand& command : capture.commands())
        if (const auto* row = std::get_if<RowCommand>(&command))
            taken =
                taken
                || (row->columns.size() == 2 && row->columns[0].text == "Taken by" && row->columns[1].text == "Ana");
    EXPECT_TRUE(taken);
}

TEST_F(CartPrinting, TheAppBindsTheNetworkServiceAndANewOneForANewSite)
{
    auto* first = dynamic_cast<NetworkCartPrinterService*>(&container->read(cartPrinterServiceProvider));
    ASSERT_NE(first, nullptr);
    const std::weak_ptr<NetworkCartPrinterService> held = first->weak_from_this();
    EXPECT_EQ(&container->read(cartPrinterServiceProvider), first) << "kept while the site stays";
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("B"));
    EXPECT_NE(dynamic_cast<NetworkCartPrinterService*>(&container->read(cartPrinterServiceProvider)), nullptr);
    EXPECT_TRUE(held.expired());
}

}  // namespace
}  // namespace brelvo
