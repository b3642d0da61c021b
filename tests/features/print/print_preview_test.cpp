/*
 * Runs the preview screens for receipts, dockets, account statements, gift vouchers and laybys in
 * a real window, with real services behind them, and follows printing, saving as PDF and e-mailing
 * to their end. The fixture's start() builds a container over a local database, a clock the tests
 * move, and the printers of the test, and must come before any screen or service is used. Print
 * data goes to local TCP listeners and mail to a local SES server through a relay that can be cut.
 * Outcomes are read from the snack bar, the paper, the file, the inbox or the queue.
 */
#include "fake_clock.h"
#include "moto_ses.h"
#include "pdf_tools.h"
#include "peers.h"
#include "print_setup_records.h"
#include "recording_audit.h"
#include "recording_url_opener.h"
#include "run_task.h"
#include "save_dialog.h"
#include "screen_check.h"
#include "signed_in_session.h"
#include "tcp_listener.h"
#include "tcp_relay.h"

#include "barcode_reader.h"
#include "base/clock_provider.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/audit/audit_service.h"
#include "core/feature_module.h"
#include "core/session/app_config.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "escpos_paper.h"
#include "exceptions/format_exception.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/print/services/documents/capture_printer_pdf_renderer.h"
#include "features/print/services/documents/customer_statement_print_service.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/email/receipt_email_queue.h"
#include "features/print/services/email/receipt_html_renderer.h"
#include "features/print/services/documents/voucher_printer_service.h"
#include "features/print/ui/previews/capture_printer_preview.h"
#include "features/print/ui/previews/email_dialog.h"
#include "features/print/ui/previews/layby_preview_screen.h"
#include "features/print/ui/previews/print_preview_screen.h"
#include "features/print/ui/previews/statement_preview_screen.h"
#include "features/print/ui/previews/voucher_preview_screen.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/error_logger.h"
#include "utils/url_opener_provider.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The category decides which docket printers take the line; price and base price are equal, so no
// change of price has to be shown.
CartItem previewLine(const QString& id, const QString& name, const QString& category, double price)
{
    return CartItem{.id = id,
                    .productId = QStringLiteral("p-") + id,
                    .categoryId = category,
                    .name = name,
                    .basePrice = price,
                    .price = price,
                    .quantity = 1};
}

// Answers one customer's record, or fails as the cloud does offline.
class OneCustomerRemote : public CustomersRemoteRepository {
public:
    // Throws inside the coroutine, so the failure reaches the caller where it awaits the lookup.
    // `offline` is read at each call, which lets a test lose the connection between two lookups.
    // The other lookups pay no attention to it.
    QCoro::Task<std::optional<Customer>> fetchCustomer(QString id) override
    {
        if (offline)
            throw AppException(QStringLiteral("No connection"));
        if (id != customer.id)
            co_return std::nullopt;
        co_return std::optional<Customer>(customer);
    }
    QCoro::Task<QList<Customer>> fetchCustomers(QString) override { co_return {}; }
    QCoro::Task<QList<Customer>> fetchAccountCustomers() override { co_return {}; }
    QCoro::Task<QList<CustomerTransaction>> fetchTransactions(QString id) override
    {
        co_return id == customer.id ? ledger : QList<CustomerTransaction>{};
    }
    QCoro::Task<void> upsertCustomer(Customer, std::optional<BalanceOverride>) override { co_return; }
    QCoro::Task<void> deleteCustomer(QString) override { co_return; }

    Customer customer;
    QList<CustomerTransaction> ledger;  // newest first
    bool offline = false;
};

// Summer time, 13 hours ahead of UTC, so in UTC it is still 23:30 on the day before. Tests of
// dates rely on that gap to tell the shop's day from the UTC day.
const QDateTime kLunch(QDate(2026, 12, 14), QTime(12, 30), QTimeZone("Pacific/Auckland"));

// Harbour Café's register Front with the printers each test states, the real cart printer over
// them, a customer record for the suggested address, and the receipt e-mail over SES on
// moto_server behind a relay the test can cut (the e-mail tests sign in first).
class PrintPreview : public ::testing::Test {
protected:
    PrintPreview()
    {
        // The clock and its zone are set before any service is built, so nothing starts out with
        // another time.
        session.clock.setNow(kLunch);
        session.clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        site.id = QStringLiteral("A");
        site.accountId = QStringLiteral("acc");
        site.name = QStringLiteral("Harbour Café");
        site.registers = {test::registerRecord("r1", "Front")};
        customers->customer.id = QStringLiteral("c7");
        customers->customer.name = QStringLiteral("Mere Tane");
        // The id begins with the UTC time, 2026-12-13 23:30:00, and the timestamp below says the
        // same moment in local time with its offset.
        cart.id = QStringLiteral("20261213233000#K3Q9TX2A");
        cart.timestamp = QStringLiteral("2026-12-14T12:30:00+13:00");
        cart.items = {previewLine("l1", "Flat white", "coffee", 5.5), previewLine("l2", "Cheese scone", "food", 6),
                      previewLine("l3", "Bacon butty", "food", 9)};
        // The override is not tied to this object, so the destructor has to take it back or it
        // would carry over to later tests.
        ReducedMotion::setOverride(true);
        window.resize(1280, 800);
        window.show();
    }
    ~PrintPreview() override
    {
        window.hide();
        // The screens hold a reference to the container and so have to go before it. Only direct
        // children are listed: deleting one deletes its own children, and a full list would then
        // hold pointers to widgets that are already gone.
        qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        QApplication::processEvents();
        // The subscriptions were made on the container, so they are let go while it still exists.
        kept.clear();
        container.reset();
        ReducedMotion::setOverride(std::nullopt);
    }

    // Has to return void, as it uses a fatal check, and callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop with it. It can run again in one test after the screens are deleted, `kept` is
    // cleared and the container is reset; the database and the event log carry over.
    void start(QList<PrinterDevice> printers, QList<PrintJob> jobs)
    {
        setup = PrintSetup(std::move(printers), std::move(jobs));
        Clock& clock = session.clock;
        // The shared pointer to the clock gets a deleter that does nothing, because the clock is a
        // member of the session and is destroyed with it. The lambdas that capture `clock` outlive
        // this call, which works because the reference names that member and not a local object.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            localEventLogProvider.overrideWithValue(log),
            currentUserProvider.overrideWithValue(std::optional<AppUser>(AppUser{.name = QStringLiteral("Ana")})),
            currentSiteProvider.overrideWith([this](Ref&) -> QCoro::Task<std::optional<Site>> {
                // Read when the provider computes, not when start() runs. A test that changes
                // `hasSite` later has to invalidate the provider to see the change.
                co_return hasSite ? std::optional<Site>(site) : std::nullopt;
            }),
            currentCartLocalRepositoryProvider.overrideWithValue(
                std::make_shared<CurrentCartLocalRepository>(*database, clock)),
            localPaymentsRepositoryProvider.overrideWithValue(
                std::make_shared<LocalPaymentsRepository>(*database, clock)),
            ordersLocalCacheProvider.overrideWith(
                [this, &clock](Ref&) { return std::make_unique<OrdersLocalCache>(clock, database.get()); }),
            auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)),
            printSetupNowProvider.overrideWith([this](Ref&) { return setup; }),
            productsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Product>> { co_return {}; }),
            customersRemoteRepositoryProvider.overrideWithValue(
                std::static_pointer_cast<CustomersRemoteRepository>(customers)),
            receiptEmailServiceProvider.overrideWith([this](Ref&) {
                // Built on first use, with the endpoint as it is then. A fixture that wants
                // another endpoint sets it before that, as PrintPreviewEmail does in its
                // constructor.
                return std::make_unique<ReceiptEmailService>(
                    appOutgoingMail(&session.provider, session.clock, sesEndpoint));
            }),
            urlOpenerProvider.overrideWithValue(std::static_pointer_cast<UrlOpener>(opener))};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(site.accountId);
        container->read(currentSiteIdProvider.notifier()).set(site.id);
        container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r1"));
        // Makes the receipt queue known to the sync coordinator under its entity type. The result
        // is kept for as long as the container is in use.
        kept.push_back(registerListenedRepository(*container, container->read(syncCoordinatorProvider),
                                                  ReceiptEmailQueue::entityType, receiptEmailQueueProvider));
        // The callback does nothing; the point is to hold a subscription to the site while the
        // test runs.
        kept.push_back(container->listen(currentSiteProvider, [](const auto&) {}));
        // The site arrives through a coroutine. Waiting here means that a screen opened next finds
        // it. A shop without a site passes as well: an empty optional is still a value.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
    }
    // The window is the parent, so a screen that a test does not delete goes in the destructor. A
    // test that calls start() again deletes its screen first.
    PrintPreviewScreen* open(PrintType type = PrintType::receipt)
    {
        auto* screen = new PrintPreviewScreen(*container, cart, type, [] {}, &window);
        screen->resize(window.size());
        screen->show();
        settle();
        return screen;
    }
    void settle()
    {
        // Several rounds, because handling one event can post more, such as a layout after a show,
        // and these may need a round of their own.
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }
    // Empty both when there is no bar and when it is hidden, so an empty string means that nothing
    // is being said. A hidden bar may still hold its last text, which must not count.
    QString snack()
    {
        SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    bool waitForSnack(const std::function<bool(const QString&)>& wanted, std::chrono::milliseconds limit = 15s)
    {
        return test::waitUntil([&] { return wanted(snack()); }, limit);
    }
    // The captured paper on show under `root`, once it is drawn.
    static CapturePrinterPreview* paper(QWidget* root)
    {
        // Looks afresh at each call, since the screen may replace the preview while it loads.
        // isVisibleTo(root) asks about the widgets below root alone, so it also works for a root
        // that is not itself on show.
        const auto shown = [root]() -> CapturePrinterPreview* {
            for (CapturePrinterPreview* preview : root->findChildren<CapturePrinterPreview*>())
                if (preview->isVisibleTo(root))
                    return preview;
            return nullptr;
        };
        test::waitUntil([&] { return shown() != nullptr; });
        // Null when nothing appeared in time; the wait's own result is dropped, so callers assert
        // on the pointer.
        return shown();
    }
    // A rule fills the line, so its length tells how many columns the paper has.
    static QStringList rules(const CapturePrinterPreview* shown)
    {
        QStringList found;
        for (const CaptureBlock* block : shown->blocks())
            if (block->kind() == CaptureBlock::Kind::rule)
                found.append(block->lines());
        return found;
    }
    static bool anyLineHolds(const QStringList& lines, const QString& text)
    {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.contains(text); });
    }
    // A dialog that was answered may still be among the window's children, so the hidden ones are
    // passed over. That lets a test open a second dialog and get that one.
    EmailDialog* emailDialogShown()
    {
        const auto shown = [&]() -> EmailDialog* {
            for (EmailDialog* dialog : window.findChildren<EmailDialog*>())
                if (dialog->isVisible())
                    return dialog;
            return nullptr;
        };
        test::waitUntil([&] { return shown() != nullptr; });
        return shown();
    }
    QStringList texts(QWidget* root)
    {
        QStringList found;
        for (const QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && !label->text().isEmpty())
                found.append(label->text());
        return found;
    }
    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }
    // Columns are joined by a bar, and an empty column stays visible as two bars in a row, as in
    // "10/12|OVERRIDE||12.50".
    static QString rowText(const RowCommand& row)
    {
        QStringList texts;
        for (const PrintColumn& column : row.columns)
            texts.append(column.text);
        return texts.join(QLatin1Char('|'));
    }
    // Keeps the rows and leaves out texts, rules, feeds and cuts, so a test can compare the table
    // of a slip without its heading.
    static QStringList rowsOf(const CapturePrinter& capture)
    {
        QStringList found;
        for (const PrintCommand& command : capture.commands())
            if (const auto* row = std::get_if<RowCommand>(&command))
                found.append(rowText(*row));
        return found;
    }

    test::SignedInSession session;
    std::shared_ptr<test::RecordingUrlOpener> opener = std::make_shared<test::RecordingUrlOpener>();
    QTemporaryDir saveFolder;
    Site site;
    bool hasSite = true;
    Cart cart;
    PrintSetup setup;
    std::shared_ptr<OneCustomerRemote> customers = std::make_shared<OneCustomerRemote>();
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::unique_ptr<test::TcpRelay> relay;  // the e-mail tests' way to SES
    // Nothing listens on this port, so unless a fixture replaces the address, mail cannot be
    // delivered anywhere.
    QUrl sesEndpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(test::closedLoopbackPort()));
    // The order of these members matters: C++ initialises them as declared. The database opens a
    // file in this directory, the event log takes the database and the session's clock, and both
    // must exist by then.
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, session.clock);
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container, so even without the destructor's explicit steps the
    // subscriptions would go first.
    KeptAlive kept;
    QWidget window;
};

// The same shop whose receipts go out by e-mail; the sign-in names the sender.
class PrintPreviewEmail : public PrintPreview {
protected:
    PrintPreviewEmail()
    {
        // The services connect to the relay's own address, and the relay passes the data on to the
        // mail server. Cutting it takes the connection away without touching the server, which can
        // then still be asked what it received.
        relay = std::make_unique<test::TcpRelay>(test::motoEndpoint().host(),
                                                 static_cast<quint16>(test::motoEndpoint().port()));
        sesEndpoint = relay->urlFor(test::motoEndpoint());
    }
};

TEST_F(PrintPreview, AReceiptIsCapturedAtThePapersWidthWithEveryLine)
{
    for (const int width : {80, 58}) {
        SCOPED_TRACE(width);
        // The job is limited to food on purpose. The same limit splits dockets, and the check
        // further down shows that it leaves a receipt whole.
        ASSERT_NO_FATAL_FAILURE(start({test::printerRecord("p1", "Counter", "127.0.0.1:9", width)},
                                      {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}, {}, {"food"})}));
        window.resize(480, 800);
        PrintPreviewScreen* screen = open();
        CapturePrinterPreview* shown = paper(screen);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->paper(), width == 80 ? PrintPaper::mm80 : PrintPaper::mm58);
        const QStringList drawn = rules(shown);
        // Without this check an empty list would let the loop below pass without comparing
        // anything.
        ASSERT_FALSE(drawn.isEmpty());
        for (const QString& rule : drawn)
            EXPECT_EQ(rule.size(), width == 80 ? 48 : 32) << rule.toStdString();
        // The receipt job's categories narrow nothing: a receipt holds the whole cart.
        const QStringList lines = shown->shownLines();
        for (const QString& item : {"Flat white", "Cheese scone", "Bacon butty"})
            EXPECT_TRUE(anyLineHolds(lines, item)) << item.toStdString();
        EXPECT_TRUE(anyLineHolds(lines, "Harbour Café"));
        // The screen goes first, then the subscriptions, then the container, so that the next
        // width starts from a new container with nothing pointing to the old one.
        delete screen;
        kept.clear();
        container.reset();
    }
}

TEST_F(PrintPreview, CapturedCommandsAreDrawnOnThePapersGrid)
{
    CapturePrinter capture(PrintPaper::mm58);
    // The text holds a backslash and the letter n, not a line break. The preview has to split it
    // there, giving the two lines checked below.
    capture.text(QStringLiteral("Table 4\\nby the window"));
    capture.text(QStringLiteral("WIDE"), PrintStyles{.width = 2});
    capture.text(QStringLiteral("ODD"), PrintStyles{.height = 9});
    capture.feed(3);
    capture.emptyLines(5);
    capture.hr(QStringLiteral("="));
    // Nine commands are captured and eight drawn. As the picture gives no block, the row after it
    // has index 6 and the cut has 7.
    capture.imageRaster(QImage(8, 8, QImage::Format_Mono));
    capture.row({PrintColumn(8, QStringLiteral("Scone")), PrintColumn(4, QStringLiteral("6.00"))});
    capture.cut();
    QWidget holder;
    holder.resize(200, 600);  // narrower than the paper: the rule is clipped, never wrapped
    auto* shown = new CapturePrinterPreview(capture, &holder);
    shown->resize(holder.size());
    holder.show();
    QApplication::processEvents();
    const QList<CaptureBlock*> blocks = shown->blocks();
    ASSERT_EQ(blocks.size(), 8) << "the picture takes no block";
    EXPECT_EQ(blocks[0]->lines(), (QStringList{"Table 4", "by the window"}));
    EXPECT_EQ(CapturePrinterPreview::fontSizeFor(PrintStyles{.width = 2}), 24);
    // Double width doubles the size to 24, while a height of 9 leaves the plain 12.
    EXPECT_EQ(CapturePrinterPreview::fontSizeFor(PrintStyles{.height = 9}), 12);
    // Three lines of feed at 12 each, and below it five empty lines at 4 each.
    EXPECT_EQ(blocks[3]->height(), 36);
    EXPECT_EQ(blocks[4]->height(), 20);
    EXPECT_EQ(blocks[5]->lines(), QStringList{QString(32, QLatin1Char('='))});
    // The first block has two lines, so half its height is one line. On this narrow holder a rule
    // that wrapped would be taller.
    EXPECT_EQ(blocks[5]->height(), blocks[0]->height() / 2) << "one line";
    EXPECT_EQ(blocks[6]->kind(), CaptureBlock::Kind::row);
    EXPECT_EQ(blocks[6]->lines(), QStringList{"Scone | 6.00"});
    EXPECT_EQ(blocks[7]->kind(), CaptureBlock::Kind::cut);
}

TEST_F(PrintPreview, TwoDocketPrintersGiveATabEachWithWhatTheyTake)
{
    // The first job has no name, so its tab has to fall back on a general word. The second takes
    // wine, which the cart does not have, and the third is a receipt job and gets no tab.
    ASSERT_NO_FATAL_FAILURE(start({test::printerRecord("p1", "Kitchen", "127.0.0.1:9"),
                                   test::printerRecord("p2", "Bar", "127.0.0.1:9", 58),
                                   test::printerRecord("p3", "Counter", "127.0.0.1:9")},
                                  {test::jobRecord("j1", PrintJobKind::docket, "", {"p1"}, {}, {"food"}),
                                   test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p2"}, {}, {"wine"}),
                                   test::jobRecord("j3", PrintJobKind::receipt, "Receipts", {"p3"})}));
    PrintPreviewScreen* screen = open();
    EXPECT_TRUE(screen->savePdfButton()->isEnabled());
    EXPECT_TRUE(screen->emailButton()->isEnabled());
    screen->typeButton(PrintType::docket)->click();
    settle();
    EXPECT_EQ(screen->printType(), PrintType::docket);
    // Saving and e-mailing are for the receipt; with dockets on show they are off, and they come
    // back with the receipt at the end of the test.
    EXPECT_FALSE(screen->savePdfButton()->isEnabled());
    EXPECT_FALSE(screen->emailButton()->isEnabled());
    EXPECT_TRUE(screen->printButton()->isEnabled());
    QTabWidget* tabs = screen->docketTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Kitchen: Dockets");
    EXPECT_EQ(tabs->tabText(1), "Bar: Drinks");
    auto* kitchenBadge = qobject_cast<QLabel*>(tabs->tabBar()->tabButton(0, QTabBar::RightSide));
    auto* barBadge = qobject_cast<QLabel*>(tabs->tabBar()->tabButton(1, QTabBar::RightSide));
    ASSERT_TRUE(kitchenBadge && barBadge);
    // Cheese scone and Bacon butty are both food, so the badge counts two lines. With nothing to
    // print the badge carries a picture and no number.
    EXPECT_EQ(kitchenBadge->text(), "2");
    EXPECT_TRUE(barBadge->text().isEmpty());
    EXPECT_FALSE(barBadge->pixmap().isNull());
    CapturePrinterPreview* kitchen = paper(tabs->widget(0));
    ASSERT_NE(kitchen, nullptr);
    const QStringList lines = kitchen->shownLines();
    EXPECT_TRUE(anyLineHolds(lines, "Cheese scone"));
    EXPECT_TRUE(anyLineHolds(lines, "Bacon butty"));
    EXPECT_FALSE(anyLineHolds(lines, "Flat white"));
    tabs->setCurrentIndex(1);
    settle();
    // An empty docket has no paper at all, only the sentence that says why.
    EXPECT_EQ(tabs->widget(1)->findChild<CapturePrinterPreview*>(), nullptr);
    EXPECT_TRUE(texts(tabs->widget(1)).contains("No items for this printer"));

    screen->typeButton(PrintType::receipt)->click();
    settle();
    EXPECT_EQ(screen->docketTabs(), nullptr);
    EXPECT_TRUE(screen->savePdfButton()->isEnabled());
    EXPECT_TRUE(screen->emailButton()->isEnabled());
}

TEST_F(PrintPreview, WithoutADocketJobTheDocketIsEightyMillimetresOfEveryLine)
{
    // No printer and no job: the preview still has to draw something, and falls back on 80 mm and
    // the whole cart.
    ASSERT_NO_FATAL_FAILURE(start({}, {}));
    PrintPreviewScreen* screen = open(PrintType::docket);
    CapturePrinterPreview* shown = paper(screen);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->paper(), PrintPaper::mm80);
    for (const QString& item : {"Flat white", "Cheese scone", "Bacon butty"})
        EXPECT_TRUE(anyLineHolds(shown->shownLines(), item)) << item.toStdString();

    // Print with no docket printer says so instead of "sent".
    screen->printButton()->click();
    ASSERT_TRUE(waitForSnack([](const QString& text) { return !text.isEmpty(); }));
    EXPECT_EQ(snack(), "No docket printer is set up for this register");
    screen->typeButton(PrintType::receipt)->click();
    screen->printButton()->click();
    // Waits for words that belong to the second message. The one about the docket printer may
    // still be on show, and any text at all would satisfy a simpler wait too early.
    ASSERT_TRUE(waitForSnack([](const QString& text) { return text.contains("receipt printer"); }));
    EXPECT_EQ(snack(), "No receipt printer is set up for this register");
}

TEST_F(PrintPreview, APrinterThatIsNotListeningFailsThePrintAfterTheOtherPrinted)
{
    // A real port that keeps what it is sent, against a port with nothing behind it: one printer
    // works and the other cannot be reached.
    test::RecordingTcpListener kitchen;
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort());
    ASSERT_NO_FATAL_FAILURE(
        start({test::printerRecord("p1", "Kitchen", QStringLiteral("127.0.0.1:%1").arg(kitchen.port())),
               test::printerRecord("p2", "Bar", closed)},
              {test::jobRecord("j1", PrintJobKind::docket, "Kitchen", {"p1"}, {}, {"food"}),
               test::jobRecord("j2", PrintJobKind::docket, "Bar", {"p2"})}));
    PrintPreviewScreen* screen = open(PrintType::docket);
    screen->printButton()->click();
    // The engine waits on the clock between dockets and gives a connection 5 s on it.
    for (int step = 0; step < 200 && !snack().startsWith("Print failed"); ++step) {
        // Two kinds of time have to pass: the clock is moved for the engine's own waits, and the
        // short real wait lets sockets and coroutines do their work. The loop ends early once the
        // message is there, and gives up after 200 steps, 100 seconds on the clock.
        session.clock.advance(500ms);
        test::waitUntil([&] { return snack().startsWith("Print failed"); }, 50ms);
    }
    // With more than one docket printer the message names the one that failed, so the staff know
    // that Kitchen has its docket.
    EXPECT_EQ(snack(), "Print failed: Print failed with: Bar: Error. Printer connection timeout");
    // The docket that did print is checked for its contents too: food went to Kitchen and the
    // coffee did not.
    ASSERT_TRUE(kitchen.waitForBytes(1));
    EXPECT_TRUE(kitchen.received().contains("Cheese scone"));
    EXPECT_FALSE(kitchen.received().contains("Flat white"));
}

TEST_F(PrintPreview, SavePdfAsksWhereAndWritesTheReceiptThereOrNothingWhenCancelled)
{
    ASSERT_NO_FATAL_FAILURE(start({test::printerRecord("p1", "Counter", "127.0.0.1:9", 58)},
                                  {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})}));
    PrintPreviewScreen* screen = open();
    screen->savePdfButton()->click();
    // The save dialog does not block the click, so the test waits for it and then answers it.
    ASSERT_TRUE(test::waitUntil([] { return test::shownSaveDialog() != nullptr; }));
    EXPECT_EQ(test::shownSaveDialog()->findChild<QLineEdit*>("fileNameEdit")->text(), "receipt.pdf");
    const QString path = saveFolder.filePath("table 4 receipt.pdf");
    ASSERT_TRUE(test::answerSaveDialog(path));
    ASSERT_TRUE(waitForSnack([](const QString& text) { return text.startsWith("Saved") || text.startsWith("PDF"); }));
    // The message gives the name the user chose, not the suggested one and not the whole path.
    EXPECT_EQ(snack(), "Saved table 4 receipt.pdf");
    EXPECT_EQ(window.findChild<SnackBar*>()->tone(), SnackBar::Tone::success);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // Reads the text back out of the written file, so an empty or broken PDF would fail here even
    // though the file exists.
    const QString text = test::pdfText(file.readAll());
    for (const QString& item : {"Flat white", "Cheese scone", "Bacon butty"})
        EXPECT_TRUE(text.contains(item)) << item.toStdString();
    // The saved file is opened for the user; the recorder notes the URL instead of starting a
    // viewer.
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl::fromLocalFile(path)});

    // Cancelled, the save writes nothing and the progress goes without a word.
    window.findChild<SnackBar*>()->dismiss();
    screen->savePdfButton()->click();
    ASSERT_TRUE(test::cancelSaveDialog());
    ASSERT_TRUE(test::waitUntil([] { return test::shownSaveDialog() == nullptr; }));
    settle();
    EXPECT_EQ(snack(), "");
    // The first file is the only one in the folder, so the cancelled save left nothing behind, not
    // even an empty file.
    EXPECT_EQ(QDir(saveFolder.path()).entryList(QDir::Files), QStringList{"table 4 receipt.pdf"});
}

TEST(EmailAddressTyped, OneAddressPassesAndAnythingThatCouldBeMorePartsFails)
{
    // The dialog asks for little: "a@" passes, as an @ is enough. It refuses whatever could make
    // one address into two or add a header line: commas, semicolons, spaces, line breaks and
    // U+0085, which is also a line break. An untouched field gets a different sentence from one
    // that holds only blanks.
    const struct {
        QString typed;
        QString problem;
    } cases[] = {
        {"a@b.com", ""},
        {"a@", ""},
        {"", "Please enter an email address"},
        {"   ", "Please enter a valid email address"},
        {"ab.com", "Please enter a valid email address"},
        {"a@b.com\nBcc: x@y.z", "Please enter a valid email address"},
        {"a@b.com\r", "Please enter a valid email address"},
        {QStringLiteral("a@b.com") + QChar(0x85), "Please enter a valid email address"},
        {"a@b.com, c@d.com", "Please enter a valid email address"},
        {"a@b.com;c@d.com", "Please enter a valid email address"},
        {"a b@c.d", "Please enter a valid email address"},
        {"a@b.com ", "Please enter a valid email address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(emailAddressProblem(c.typed), c.problem);
        // What the dialog lets through, the queue takes as one address.
        if (c.problem.isEmpty())
            EXPECT_NO_THROW(ReceiptEmailService::requireOneAddress(c.typed));
    }
    // Other control characters, which have no case in the table above, are tested on the queue's
    // own check, since an address can reach the queue by other ways than the dialog.
    for (const QString& to : {QStringLiteral("a@b.com\x01"), QStringLiteral("a@b.com") + QChar(0x7f),
                              QStringLiteral("a@b.com") + QChar(0x9b)})
        EXPECT_THROW(ReceiptEmailService::requireOneAddress(to), AppException);
}

TEST_F(PrintPreview, TheEmailDialogAnswersWhatWasTypedOrNothing)
{
    auto* dialog = new EmailDialog(std::nullopt, QStringLiteral("Your Receipt from Cafe"), QStringLiteral("Thanks"),
                                   &window);
    dialog->show();
    settle();
    EXPECT_TRUE(dialog->emailField()->text().isEmpty());
    // With no address the dialog stays open, shows the problem and has no result yet; the same
    // dialog is then corrected and sent.
    dialog->sendButton()->click();
    EXPECT_TRUE(dialog->emailError()->isVisible());
    EXPECT_EQ(dialog->emailError()->text(), "Please enter an email address");
    EXPECT_FALSE(dialog->result().has_value());
    dialog->emailField()->setText("a@");
    // A subject may be left empty, and it comes back as an empty text instead of the suggestion.
    dialog->subjectField()->clear();
    dialog->sendButton()->click();
    ASSERT_TRUE(dialog->result().has_value());
    EXPECT_EQ(dialog->result()->email, "a@");
    EXPECT_EQ(dialog->result()->subject, "");
    EXPECT_EQ(dialog->result()->message, "Thanks");
    delete dialog;

    // The outer optional says whether the dialog was answered at all, the inner one whether it was
    // sent. A cancel gives an outer value with nothing inside.
    std::optional<std::optional<EmailDialogResult>> answer;
    // The lambda is a coroutine that uses its captures after it has been suspended, and captures
    // live in the lambda object. It therefore has a name and stays in scope until the answer is
    // there; a temporary would be gone by then.
    auto asking = [&]() -> QCoro::Task<void> {
        answer = co_await showEmailDialog(&window, QStringLiteral("x@y.nz"), QStringLiteral("s"), QStringLiteral("m"));
    };
    QCoro::Task<void> running = asking();
    EmailDialog* shown = emailDialogShown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->emailField()->text(), "x@y.nz");
    shown->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
}

TEST_F(PrintPreviewEmail, TheSuggestedAddressGetsTheReceiptAndOfflineItWaitsInTheQueue)
{
    // SES sends only from a verified address, and moto_server follows that rule, so the sender is
    // registered before the first mail.
    test::verifyInMoto(QStringLiteral("receipts@brelvo.invalid"));
    session.signIn();
    // A new address for this test, because the server keeps its messages and the count below has
    // to be of this test's mail alone.
    customers->customer.email = test::uniqueMotoAddress(QStringLiteral("mere"));
    // The customer on the cart has no e-mail address. The suggestion can only come from looking up
    // the record with id c7.
    cart.account = Customer{.id = QStringLiteral("c7"), .name = QStringLiteral("Mere Tane")};
    ASSERT_NO_FATAL_FAILURE(start({test::printerRecord("p1", "Counter", "127.0.0.1:9")},
                                  {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})}));
    PrintPreviewScreen* screen = open();

    screen->emailButton()->click();
    EmailDialog* dialog = emailDialogShown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->emailField()->text(), *customers->customer.email);
    EXPECT_EQ(dialog->subjectField()->text(), "Your Receipt from Harbour Café");
    EXPECT_EQ(dialog->messageField()->toPlainText(),
              "Thank you for your purchase. Please find your receipt attached.");
    dialog->sendButton()->click();
    const QString to = *customers->customer.email;
    // Both outcomes, sent and queued, begin with this word, so a wrong outcome shows up in the
    // comparison below instead of as a wait that runs out.
    ASSERT_TRUE(waitForSnack([](const QString& text) { return text.startsWith("Receipt "); }));
    EXPECT_EQ(snack(), "Receipt emailed to " + to);
    const QList<QJsonObject> received = test::motoMessagesTo(to);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0]["subject"].toString(), "Your Receipt from Harbour Café");
    EXPECT_TRUE(received[0]["body"].toString().contains("Cheese scone"));
    // A receipt that was delivered at once leaves nothing in the queue, or it would be sent a
    // second time later.
    EXPECT_TRUE(coordinator().getPending().isEmpty());

    // Offline, a failed lookup suggests nothing, and the typed address waits in the queue.
    relay->cut();
    // The relay stops the mail and this flag stops the lookup; each service has its own way out,
    // so both are needed for a device that is offline.
    customers->offline = true;
    const QString later = test::uniqueMotoAddress(QStringLiteral("later"));
    screen->emailButton()->click();
    settle();
    dialog = emailDialogShown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->emailField()->text().isEmpty());
    dialog->emailField()->setText(later);
    dialog->sendButton()->click();
    ASSERT_TRUE(waitForSnack([&](const QString& text) { return text.contains(later); }, 30s));
    EXPECT_EQ(snack(), "Receipt will be emailed to " + later + " when you're back online");
    const QList<SyncEvent> pending = coordinator().getPending();
    // Exactly one event, holding the typed address, and the server has seen nothing for it: the
    // receipt waits here and has not gone out.
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].entityType, "receiptEmail");
    EXPECT_EQ(pending[0].data["to"].toString(), later);
    EXPECT_TRUE(test::motoMessagesTo(later).isEmpty());
}

TEST_F(PrintPreview, ScreenshotsOfTheReceiptTheDocketTabsAndTheEmailDialog)
{
    cart.account = Customer{.id = QStringLiteral("c7"), .name = QStringLiteral("Mere Tane")};
    customers->customer.email = QStringLiteral("mere@example.nz");
    ASSERT_NO_FATAL_FAILURE(start({test::printerRecord("p1", "Kitchen", "127.0.0.1:9"),
                                   test::printerRecord("p2", "Bar", "127.0.0.1:9", 58),
                                   test::printerRecord("p3", "Counter", "127.0.0.1:9")},
                                  {test::jobRecord("j1", PrintJobKind::docket, "Kitchen", {"p1"}, {}, {"food"}),
                                   test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p2"}, {}, {"coffee"}),
                                   test::jobRecord("j3", PrintJobKind::receipt, "Receipts", {"p3"})}));
    // The folder for the pictures may not exist on a new machine; mkpath also succeeds when it
    // does.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // Lives for one preset, so that each colour scheme is installed by a controller of its
        // own.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(preset).arg(width).toStdString());
            window.resize(width, 800);
            PrintPreviewScreen* screen = open();
            CapturePrinterPreview* shown = paper(screen);
            ASSERT_NE(shown, nullptr);
            // The paper has been drawn, but later layout steps may still be waiting. They are run
            // before the picture is taken, as otherwise two runs could differ.
            settle();
            EXPECT_TRUE(anyLineHolds(shown->shownLines(), "Flat white"));
            EXPECT_TRUE(shown->isVisible());
            test::expectScreenshot(window, QStringLiteral("print_preview_receipt_%1_%2").arg(preset).arg(width));

            screen->typeButton(PrintType::docket)->click();
            settle();
            ASSERT_NE(screen->docketTabs(), nullptr);
            EXPECT_EQ(screen->docketTabs()->tabText(0), "Kitchen: Kitchen");
            EXPECT_EQ(screen->docketTabs()->tabText(1), "Bar: Drinks");
            ASSERT_NE(paper(screen->docketTabs()->widget(0)), nullptr);
            settle();
            test::expectScreenshot(window, QStringLiteral("print_preview_dockets_%1_%2").arg(preset).arg(width));

            screen->typeButton(PrintType::receipt)->click();
            settle();
            screen->emailButton()->click();
            EmailDialog* dialog = emailDialogShown();
            ASSERT_NE(dialog, nullptr);
            settle();
            EXPECT_EQ(dialog->emailField()->text(), "mere@example.nz");
            EXPECT_TRUE(texts(dialog).contains("Send Email"));
            EXPECT_TRUE(texts(dialog).contains("Email Address"));
            EXPECT_TRUE(texts(dialog).contains("Subject"));
            EXPECT_TRUE(texts(dialog).contains("Message"));
            test::expectScreenshot(window, QStringLiteral("print_preview_email_%1_%2").arg(preset).arg(width));
            dialog->cancelButton()->click();
            settle();
            // The next width opens its own screen in the same window, and this one would still be
            // lying in it.
            delete screen;
            settle();
        }
    }
}


// Amounts are positive for both types, and the balance carries the sign: below zero the customer
// owes. A debit of 50 from 0 gives -50, a credit of 20 then gives -30. An override may have no
// amount.
CustomerTransaction ledgerEntry(const QString& id, TransactionType type, std::optional<double> amount, double balance,
                                const QString& timestamp, const QString& note = {})
{
    return CustomerTransaction{.id = id,
                               .type = type,
                               .customerId = QStringLiteral("c7"),
                               .note = note,
                               .amount = amount,
                               .balance = balance,
                               .timestamp = timestamp};
}

// Newest first: owing 20, paid off, owing 50, then 20 paid back.
QList<CustomerTransaction> owingThirty()
{
    return {ledgerEntry("e4", TransactionType::credit, 20, -30, "2026-12-10T03:00:00Z", "Paid at the counter"),
            ledgerEntry("e3", TransactionType::debit, 50, -50, "2026-12-05T01:00:00Z"),
            ledgerEntry("e2", TransactionType::credit, 20, 0, "2026-12-01T22:00:00Z"),
            ledgerEntry("e1", TransactionType::debit, 20, -20, "2026-11-20T22:00:00Z")};
}

QStringList entryIds(const QList<CustomerTransaction>& entries)
{
    QStringList ids;
    for (const CustomerTransaction& entry : entries)
        ids.append(entry.id);
    return ids;
}

TEST(StatementEntries, RunBackToTheLastSquareBalanceAndNamesKeepOnlyPlainCharacters)
{
    // Goes back from the newest entry and stops at the first older one with a square balance,
    // which is still included: e4 at -30, e3 at -50, e2 at 0. The sale before that, e1, is settled
    // and left out.
    EXPECT_EQ(entryIds(CustomerStatementPrintService::statementEntries(owingThirty())),
              (QStringList{"e4", "e3", "e2"}));
    // Less than half a cent counts as square, so that rounding in the sums does not keep an old
    // account open. Here the newest entry itself is square, and the search goes on past it.
    const QList<CustomerTransaction> nearlySquare{
        ledgerEntry("n2", TransactionType::credit, 5, 0.004, "2026-12-10T03:00:00Z"),
        ledgerEntry("n1", TransactionType::debit, 5, -5, "2026-12-09T03:00:00Z")};
    // The payment that squared the account shows with the sale it paid.
    EXPECT_EQ(entryIds(CustomerStatementPrintService::statementEntries(nearlySquare)), (QStringList{"n2", "n1"}));
    // The newest entry is square but does not end the search; s2 is the next square one and does,
    // so s1 is left out.
    const QList<CustomerTransaction> squaredTwice{
        ledgerEntry("s4", TransactionType::credit, 22, 0, "2026-12-10T03:00:00Z"),
        ledgerEntry("s3", TransactionType::debit, 22, -22, "2026-12-09T03:00:00Z"),
        ledgerEntry("s2", TransactionType::credit, 5, 0, "2026-12-08T03:00:00Z"),
        ledgerEntry("s1", TransactionType::debit, 5, -5, "2026-12-07T03:00:00Z")};
    EXPECT_EQ(entryIds(CustomerStatementPrintService::statementEntries(squaredTwice)), (QStringList{"s4", "s3", "s2"}));
    // With no square balance anywhere the whole ledger is the statement.
    const QList<CustomerTransaction> neverSquare{
        ledgerEntry("m2", TransactionType::debit, 5, -10, "2026-12-10T03:00:00Z"),
        ledgerEntry("m1", TransactionType::debit, 5, -5, "2026-12-09T03:00:00Z")};
    EXPECT_EQ(entryIds(CustomerStatementPrintService::statementEntries(neverSquare)), (QStringList{"m2", "m1"}));
    // Written as a try block because the sentence shown to the user is checked as well as the type
    // of the exception.
    try {
        CustomerStatementPrintService::statementEntries({});
        ADD_FAILURE() << "an empty ledger has no statement";
    } catch (const AppException& refused) {
        EXPECT_EQ(refused.userMessage(), "No transactions to print");
    }

    // Apostrophe, ampersand and dot go, and the blanks left on both sides of the ampersand become
    // a single underscore. Slashes and dots are dropped, so a name cannot lead out of the chosen
    // folder, and a hyphen stays.
    EXPECT_EQ(CustomerStatementPrintService::fileNamePart("Mary O'Neil & Co."), "Mary_ONeil_Co");
    EXPECT_EQ(CustomerStatementPrintService::fileNamePart(""), "");
    EXPECT_EQ(CustomerStatementPrintService::fileNamePart("../../etc/passwd"), "etcpasswd");
    EXPECT_EQ(CustomerStatementPrintService::fileNamePart("  Ana   Smith-Jones "), "Ana_Smith-Jones");
}

// The statement screens: Mary O'Neil's account at Harbour Café, laid out by the print feature.
class StatementPreview : public PrintPreview {
protected:
    StatementPreview()
    {
        // The apostrophe, the ampersand and the dot show how a name is printed in full on the
        // paper and cut down in the file name.
        customers->customer.name = QStringLiteral("Mary O'Neil & Co.");
        customers->customer.phone = QStringLiteral("021 555 0101");
        customers->ledger = owingThirty();
    }
    CustomerStatementPrintService& statements() { return container->read(customerStatementServiceProvider); }
    // Needs start() first, since the screen reads its services from the container.
    CapturedDocumentScreen* openStatement()
    {
        CapturedDocumentScreen* screen = makeStatementPreviewScreen(*container, customers->customer, [] {}, &window);
        screen->resize(window.size());
        screen->show();
        settle();
        return screen;
    }
};

TEST_F(StatementPreview, TheLayoutRunsOldestFirstAndNamesWhatIsOwedOrHeld)
{
    ASSERT_NO_FATAL_FAILURE(start({}, {}));
    const std::shared_ptr<CapturePrinter> owing = test::runTask(statements().captureStatement(customers->customer));
    EXPECT_EQ(owing->paper(), PrintPaper::mm80) << "no receipt printer: 80 mm";
    // 22:00 UTC on 1 December is 2 December in Auckland.
    EXPECT_EQ(rowsOf(*owing), (QStringList{"Date|Type|Amount|Balance", "2/12|CR|20.00|0.00", "5/12|DR|50.00|50.00",
                                           "10/12|CR|20.00|30.00", "Amount Owing|$30.00"}));
    const QStringList lines = ReceiptHtmlRenderer(*owing).toLines();
    EXPECT_EQ(lines.first().trimmed(), "STATEMENT OF ACCOUNT");
    EXPECT_TRUE(anyLineHolds(lines, "Mary O'Neil & Co."));
    EXPECT_TRUE(anyLineHolds(lines, "021 555 0101"));
    EXPECT_TRUE(anyLineHolds(lines, "Date: 14/12/2026 12:30"));
    // An entry's note has a line of its own under the row, set in by two blanks.
    EXPECT_TRUE(anyLineHolds(lines, "  Paid at the counter"));
    EXPECT_TRUE(anyLineHolds(lines, "Harbour Café"));
    EXPECT_TRUE(std::holds_alternative<CutCommand>(owing->commands().last()));

    // In credit, an override without an amount; the balance column never tells the two apart.
    customers->ledger = {ledgerEntry("c2", TransactionType::override, std::nullopt, 12.5, "2026-12-10T03:00:00Z"),
                         ledgerEntry("c1", TransactionType::debit, 5, 0, "2026-12-09T03:00:00Z")};
    // An entry without an amount leaves its column empty instead of printing 0.00. The balance is
    // above zero, so the last row speaks of credit.
    const QStringList credit = rowsOf(*test::runTask(statements().captureStatement(customers->customer)));
    EXPECT_TRUE(credit.contains("10/12|OVERRIDE||12.50"));
    EXPECT_EQ(credit.last(), "Credit Balance|$12.50");

    // A legacy entry without a time fails the layout with the reason.
    customers->ledger = {ledgerEntry("l1", TransactionType::debit, 5, -5, "")};
    EXPECT_THROW(test::runTask(statements().captureStatement(customers->customer)), FormatException);
}

TEST_F(StatementPreview, PrintsOnTheRegistersReceiptPrinterOrSaysWhyNot)
{
    test::RecordingTcpListener counter;
    ASSERT_NO_FATAL_FAILURE(
        start({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port()))},
              {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})}));
    EXPECT_EQ(test::runTask(statements().printStatement(customers->customer)), "Statement printed successfully");
    ASSERT_TRUE(counter.waitForBytes(1));
    const QStringList paper = test::readEscPos(counter.received(), 576).texts();
    // Finds the first line that contains the text, or gives -1. As it matches parts of a line,
    // "2/12" would also be found in 12/12 or 22/12; the ledger has no entry on those days.
    const auto lineOf = [&](const QString& text) {
        for (qsizetype i = 0; i < paper.size(); ++i)
            if (paper[i].contains(text))
                return i;
        return qsizetype(-1);
    };
    const qsizetype squared = lineOf("2/12"), owed = lineOf("5/12"), paid = lineOf("10/12");
    // A text that is not found gives -1, which would sort before the others and let the order
    // pass. With the first line known to exist, the two comparisons below prove that the others do
    // too.
    ASSERT_GE(squared, 0) << paper.join('\n').toStdString();
    EXPECT_LT(squared, owed);
    EXPECT_LT(owed, paid);
    EXPECT_EQ(lineOf("20/11"), -1) << "before the balance was square";
    // Split at blanks, as the number of spaces between the columns depends on the paper and is not
    // what is tested.
    EXPECT_EQ(paper[paid].split(' ', Qt::SkipEmptyParts), (QStringList{"10/12", "CR", "20.00", "30.00"}));
    const qsizetype total = lineOf("Amount Owing");
    ASSERT_GE(total, 0);
    EXPECT_TRUE(paper[total].contains("$30.00"));

    // Without a receipt printer nothing is printed and the reason is given.
    kept.clear();
    // Starts the shop again without printers. No screen is open in this test, so the subscriptions
    // and the container are all that has to go.
    container.reset();
    ASSERT_NO_FATAL_FAILURE(start({}, {}));
    try {
        test::runTask(statements().printStatement(customers->customer));
        ADD_FAILURE() << "printed without a printer";
    } catch (const AppException& refused) {
        EXPECT_EQ(refused.userMessage(), "No receipt printer configured");
    }
}

TEST_F(StatementPreview, ThePagesPrintFailsWithTheReasonAndSavePdfWritesWhereTheUserChose)
{
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort());
    ASSERT_NO_FATAL_FAILURE(start({test::printerRecord("p1", "Counter", closed, 58)},
                                  {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})}));
    CapturedDocumentScreen* screen = openStatement();
    CapturePrinterPreview* shown = paper(screen);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->paper(), PrintPaper::mm58) << "the first receipt printer's paper";
    EXPECT_TRUE(anyLineHolds(shown->shownLines(), "Amount Owing"));

    // As with the dockets, a connection that fails is noticed on the moved clock, so the loop
    // moves it in steps while real time lets the socket answer.
    screen->printButton()->click();
    for (int step = 0; step < 40 && !snack().startsWith("Print error"); ++step) {
        session.clock.advance(500ms);
        test::waitUntil([&] { return snack().startsWith("Print error"); }, 50ms);
    }
    // A statement's message does not name the printer, as the message for dockets does.
    EXPECT_EQ(snack(), "Print error: Print failed with: Error. Printer connection timeout");
    EXPECT_EQ(window.findChild<SnackBar*>()->tone(), SnackBar::Tone::danger);

    screen->savePdfButton()->click();
    ASSERT_TRUE(test::waitUntil([] { return test::shownSaveDialog() != nullptr; }));
    // The suggested name is built from the customer's name with the rule tested above, so "Mary
    // O'Neil & Co." gives Mary_ONeil_Co.
    EXPECT_EQ(test::shownSaveDialog()->findChild<QLineEdit*>("fileNameEdit")->text(),
              "brelvo_statement_Mary_ONeil_Co.pdf");
    const QString path = saveFolder.filePath("brelvo_statement_Mary_ONeil_Co.pdf");
    ASSERT_TRUE(test::answerSaveDialog(path));
    ASSERT_TRUE(waitForSnack([](const QString& text) { return text.startsWith("Saved") || text.startsWith("PDF"); }));
    EXPECT_EQ(snack(), "Saved brelvo_statement_Mary_ONeil_Co.pdf");
    SnackBar* bar = window.findChild<SnackBar*>();
    EXPECT_EQ(bar->tone(), SnackBar::Tone::success);
    // The bar that showed the progress now shows the outcome; an indicator still running would say
    // that the work goes on.
    EXPECT_FALSE(bar->showsProgress());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = test::pdfText(file.readAll());
    // Twice as wide, the heading takes two lines of 58 mm paper.
    EXPECT_TRUE(text.contains("STATEMENT OF")) << text.toStdString();
    // Checked apart from the first half of the heading, because the two halves are on different
    // lines and the whole phrase would not be found.
    EXPECT_TRUE(text.contains("ACCOUNT"));
    EXPECT_TRUE(text.contains("Amount Owing"));
    EXPECT_TRUE(text.contains("$30.00"));
    EXPECT_TRUE(text.contains("10/12"));
    EXPECT_FALSE(text.contains("20/11"));
    QFile::remove(path);

    // The outcome stays eight seconds.
    session.clock.advance(7s);
    // The bar goes by the moved clock: after 7 seconds it is still there, and after 9 it is gone.
    EXPECT_TRUE(bar->isVisible());
    session.clock.advance(2s);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(PrintPreviewEmail, TheStatementGoesToTheCustomerOrWaitsOffline)
{
    test::verifyInMoto(QStringLiteral("receipts@brelvo.invalid"));
    session.signIn();
    customers->customer.name = QStringLiteral("Mary O'Neil");
    customers->customer.email = test::uniqueMotoAddress(QStringLiteral("mary"));
    customers->ledger = owingThirty();
    // No printers at all: sending a statement by mail does not depend on one.
    ASSERT_NO_FATAL_FAILURE(start({}, {}));
    CapturedDocumentScreen* screen = makeStatementPreviewScreen(*container, customers->customer, [] {}, &window);
    screen->resize(window.size());
    screen->show();
    settle();

    screen->emailButton()->click();
    EmailDialog* dialog = emailDialogShown();
    ASSERT_NE(dialog, nullptr);
    const QString to = *customers->customer.email;
    EXPECT_EQ(dialog->emailField()->text(), to);
    EXPECT_EQ(dialog->subjectField()->text(), "Your Account Statement from Harbour Café");
    EXPECT_EQ(dialog->messageField()->toPlainText(), "Please find your account statement below.");
    dialog->sendButton()->click();
    ASSERT_TRUE(waitForSnack([](const QString& text) { return text.startsWith("Statement "); }));
    EXPECT_EQ(snack(), "Statement emailed to " + to);
    const QList<QJsonObject> received = test::motoMessagesTo(to);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0]["subject"].toString(), "Your Account Statement from Harbour Café");
    EXPECT_TRUE(received[0]["body"].toString().contains("Amount Owing"));

    // Only the way to the mail server is cut. The customer's record still answers, so the address
    // is filled in and the dialog can be sent as it is.
    relay->cut();
    screen->emailButton()->click();
    dialog = emailDialogShown();
    ASSERT_NE(dialog, nullptr);
    dialog->sendButton()->click();
    ASSERT_TRUE(waitForSnack([](const QString& text) { return text.contains("when you're back online"); }, 30s));
    EXPECT_EQ(snack(), "Statement will be emailed to " + to + " when you're back online");
    ASSERT_EQ(coordinator().getPending().size(), 1);
    // Statements wait in the same queue as receipts, under the same entity type.
    EXPECT_EQ(coordinator().getPending()[0].entityType, "receiptEmail");
}

TEST_F(PrintPreview, WithoutASiteThePreviewSaysSoAndTheEmailIsFromTheStore)
{
    // Set before start(), so the provider gives an empty site from the beginning. That counts as a
    // value, and start() does not wait in vain.
    hasSite = false;
    ASSERT_NO_FATAL_FAILURE(start({}, {}));
    PrintPreviewScreen* screen = open();
    EXPECT_TRUE(texts(screen).contains("No site configuration found"));
    // Without a shop there is no paper at all, only the sentence, while the e-mail dialog still
    // opens.
    EXPECT_EQ(screen->findChild<CapturePrinterPreview*>(), nullptr);
    screen->emailButton()->click();
    EmailDialog* dialog = emailDialogShown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->emailField()->text().isEmpty()) << "no customer on the cart";
    // The shop's name is part of the subject, and a general word takes its place when there is
    // none.
    EXPECT_EQ(dialog->subjectField()->text(), "Your Receipt from Store");
    dialog->cancelButton()->click();
    settle();
}

// Harbour Café's gift vouchers: one of 50.00 with 20.00 left, bought by Mere, expiring in 2029.
class VoucherSlips : public PrintPreview {
protected:
    VoucherSlips()
    {
        // 11:00 UTC is midnight in Auckland in December, so the local day is the 14th although the
        // text says the 13th. A slip that took the date straight from the text would be a day off.
        voucher = Voucher{.code = QStringLiteral("K7QM-4XP"), .originalValue = 50, .expiresAt = QStringLiteral("2029-12-13T11:00:00.000Z"),
                          .customerName = QStringLiteral("Mere Tane"), .id = QStringLiteral("20261213110000#VCHR0001"),
                          .status = VoucherStatus::partialUsed, .currentValue = 20,
                          .issuedAt = QStringLiteral("2026-12-13T11:00:00.000Z")};
    }
    VoucherPrinterService& slips() { return container->read(voucherPrinterServiceProvider); }
    // Takes the plain texts alone; the values and dates are rows and are read with rowsOf.
    static QStringList textsOf(const CapturePrinter& capture)
    {
        QStringList found;
        for (const PrintCommand& command : capture.commands())
            if (const auto* text = std::get_if<TextCommand>(&command))
                found.append(text->text);
        return found;
    }

    Voucher voucher;
};

TEST(VoucherSlipNote, WordsWrapAtThirtyTwoAndALongWordHasALineOfItsOwn)
{
    // Three words of eight with their blanks are 26 wide, and a fourth would make 35, more than
    // 32, so it starts the next line.
    EXPECT_EQ(VoucherPrinterService::wrapNote("aaaaaaaa bbbbbbbb cccccccc dddddddd eeeeeeee"),
              (QStringList{"aaaaaaaa bbbbbbbb cccccccc", "dddddddd eeeeeeee"}));
    const QString forty(40, QLatin1Char('x'));
    // A word of 40 can never fit, so it is left whole on a line of its own, and the words around
    // it do not share that line.
    EXPECT_EQ(VoucherPrinterService::wrapNote("Free " + forty + " coffee"), (QStringList{"Free", forty, "coffee"}));
    // Line breaks and repeated blanks count as one blank, and blanks at the ends go.
    EXPECT_EQ(VoucherPrinterService::wrapNote("  one \n  two  "), (QStringList{"one two"}));
}

TEST_F(VoucherSlips, TheSlipNamesTheShopTheCodeItsValuesAndDatesAndItsQrCodeReadsBack)
{
    ASSERT_NO_FATAL_FAILURE(start({}, {}));
    const std::shared_ptr<CapturePrinter> slip = slips().generateVoucherReceipt(voucher);
    EXPECT_EQ(slip->paper(), PrintPaper::mm80);
    const QStringList lines = textsOf(*slip);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "HARBOUR CAFÉ");
    EXPECT_EQ(lines[1], "GIFT VOUCHER");
    EXPECT_EQ(lines[2], "K7QM-4XP");
    // 11:00 UTC on 13 December is the 14th in Auckland.
    EXPECT_EQ(rowsOf(*slip), (QStringList{"VALUE:|$50.00", "REMAINING:|$20.00", "EXPIRES:|14 Dec 2029",
                                          "ISSUED TO:|Mere Tane", "ISSUED:|14 Dec 2026"}));
    // The captured slip ends with the cut; a command after it would land on the next customer's
    // paper.
    EXPECT_TRUE(lines.contains("Present this voucher to redeem in-store"));
    EXPECT_TRUE(std::holds_alternative<CutCommand>(slip->commands().last()));
    // The slip is drawn as a page and the code on it read back as a scanner would do, which checks
    // the picture and not just the text that was put in.
    const QImage page = test::pdfPage(CapturePrinterPdfRenderer::renderNow(*slip), 1, 200);
    EXPECT_EQ(test::readBarcode(page), "K7QM-4XP");

    // At full value, without expiry, buyer or a readable issue time: the value alone.
    Voucher plain = voucher;
    plain.currentValue = 50;
    plain.expiresAt.reset();
    plain.customerName.reset();
    plain.issuedAt = QStringLiteral("soon");
    plain.note = QStringLiteral("Free coffee for the volunteers of the Harbour Day");
    const std::shared_ptr<CapturePrinter> gift = slips().generateVoucherReceipt(plain);
    // Nothing has been used, so no remaining value is shown. A date that cannot be read drops its
    // row and does not stop the slip.
    EXPECT_EQ(rowsOf(*gift), QStringList{"VALUE:|$50.00"});
    // The first five words of the note are 30 wide, and " of" would make 33, so the line breaks
    // there.
    EXPECT_TRUE(textsOf(*gift).contains("Free coffee for the volunteers"));
    EXPECT_TRUE(textsOf(*gift).contains("of the Harbour Day"));

    // The site was already read as present. Changing the flag is not enough: the provider has to
    // be invalidated to compute again, and the new value awaited.
    hasSite = false;
    container->invalidate(currentSiteProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
    try {
        slips().generateVoucherReceipt(voucher);
        ADD_FAILURE() << "a slip without a shop";
    } catch (const AppException& refused) {
        EXPECT_EQ(refused.userMessage(), "No site selected");
    }
}

TEST_F(VoucherSlips, TheSlipPrintsOnEachReceiptPrinterAndAPrinterThatIsDownStopsTheRest)
{
    test::RecordingTcpListener counter;
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort());
    // One job with two printers, the working one first. The order decides what has been printed
    // when the second one fails.
    ASSERT_NO_FATAL_FAILURE(start({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port())),
                                   test::printerRecord("p2", "Back", closed)},
                                  {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1", "p2"})}));
    QList<std::tuple<int, bool, std::optional<QString>>> progress;
    // Differs only in its code, so any trace of it on the paper could only come from the second
    // voucher.
    Voucher second = voucher;
    second.code = QStringLiteral("ZZ9P-2QA");
    const auto run = [&] {
        return slips().printMultipleVouchers({voucher, second}, [&](int index, bool printed, std::optional<QString> failure) {
            progress.append({index, printed, failure});
        });
    };
    // The task is held here while the loop moves the clock, up to 80 steps of 250 ms, until the
    // first voucher has been reported. Its callback writes to `progress`, which is declared before
    // the task and so outlives it.
    QCoro::Task<void> printing = run();
    std::exception_ptr failure;
    for (int step = 0; step < 80 && progress.isEmpty(); ++step) {
        session.clock.advance(250ms);
        test::waitUntil([&] { return !progress.isEmpty(); }, 50ms);
    }
    try {
        // Takes the finished task and throws its failure here. It is kept as an exception_ptr
        // because the text is read from it afterwards.
        test::runTask(std::move(printing));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(ErrorLogger::errorText(failure),
              "Failed to print voucher K7QM-4XP: Print failed with: Error. Printer connection timeout");
    // One report for two vouchers: the failure ended the run, and the second was not tried.
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(std::get<0>(progress[0]), 0);
    EXPECT_FALSE(std::get<1>(progress[0]));
    // The first printer had printed the slip before the second failed.
    ASSERT_TRUE(counter.waitForBytes(1));
    const QStringList paper = test::readEscPos(counter.received(), 576).texts();
    EXPECT_TRUE(std::any_of(paper.begin(), paper.end(), [](const QString& line) { return line.contains("GIFT VOUCHER"); }));
    EXPECT_TRUE(std::any_of(paper.begin(), paper.end(), [](const QString& line) { return line.contains("K7QM-4XP"); }));
    EXPECT_TRUE(std::any_of(paper.begin(), paper.end(), [](const QString& line) {
        return line.split(' ', Qt::SkipEmptyParts) == QStringList{"REMAINING:", "$20.00"};
    })) << paper.join('\n').toStdString();
    EXPECT_FALSE(std::any_of(paper.begin(), paper.end(), [](const QString& line) { return line.contains("ZZ9P-2QA"); }));

    kept.clear();
    container.reset();
    ASSERT_NO_FATAL_FAILURE(start({}, {}));
    try {
        test::runTask(slips().printVoucher(voucher));
        ADD_FAILURE() << "printed without a printer";
    } catch (const AppException& refused) {
        // The wording differs from the statement's, which speaks of one receipt printer; a voucher
        // goes to each of them.
        EXPECT_EQ(refused.userMessage(), "No receipt printers configured");
    }
}

TEST_F(VoucherSlips, ThePreviewShowsTheSlipPrintsAndCopiesTheCode)
{
    test::RecordingTcpListener counter;
    ASSERT_NO_FATAL_FAILURE(start({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port()))},
                                  {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})}));
    bool done = false;
    CapturedDocumentScreen* screen = makeVoucherPreviewScreen(*container, voucher, [&] { done = true; }, &window);
    screen->resize(window.size());
    screen->show();
    settle();
    // The voucher drawn for the eye, not the printed slip: the dates are the shop's local days.
    QWidget* drawn = screen->findChild<QWidget*>("voucher-paper");
    ASSERT_NE(drawn, nullptr);
    const QStringList shown = texts(drawn);
    // These labels are made for the screen and do not match the slip word for word: here the date
    // is 14/12/2029, while the slip says 14 Dec 2029.
    for (const char* line : {"HARBOUR CAFÉ", "GIFT VOUCHER", "K7QM-4XP", "VALUE: ", "$50.00", "REMAINING: ", "$20.00",
                             "Expires: 14/12/2029", "Issued to: Mere Tane", "Issued: 14/12/2026",
                             "Present this voucher to redeem in-store", "Thank you for your business!"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(line))) << line;
    const QLabel* value = nullptr;
    for (const QLabel* label : drawn->findChildren<QLabel*>())
        if (label->text() == "$50.00")
            value = label;
    ASSERT_NE(value, nullptr);
    // The value is marked by a property that names a tone, not by a fixed colour, so it can follow
    // the theme.
    EXPECT_EQ(value->property("textTone").toString(), "statusPass");
    EXPECT_TRUE(screen->findChildren<CapturePrinterPreview*>().isEmpty());
    EXPECT_FALSE(screen->savePdfButton()->isVisibleTo(screen));
    {
        // In a block of its own, so that the controller is gone once the picture is taken and the
        // rest of the test runs without it.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor("paper", false).tokens()));
        settle();
        test::expectScreenshot(window, QStringLiteral("voucher_preview"));
    }
    // At full value, with no buyer: neither line.
    Voucher whole = voucher;
    // Both values are set together: when they are equal nothing has been used and there is no
    // remaining value to show.
    whole.currentValue = whole.originalValue = 1250;
    whole.customerName.reset();
    // Built without a parent, so the pointer has to own it. It gets no name for the shop, and the
    // heading with the name is then absent.
    const std::unique_ptr<OnScreenPaper> wholePaper(voucherPaper(whole, std::nullopt, session.clock.timeZone()));
    const QStringList plain = texts(wholePaper.get());
    EXPECT_TRUE(plain.contains("$1250.00")) << "no thousands separator";
    EXPECT_FALSE(plain.contains("REMAINING: "));
    EXPECT_FALSE(std::any_of(plain.begin(), plain.end(), [](const QString& line) { return line.startsWith("Issued to"); }));
    EXPECT_FALSE(plain.contains("HARBOUR CAFÉ"));
    screen->printButton()->click();
    // The print runs on the moved clock, and the loop ends with the first message, whichever it
    // is, so a failure shows its text in the comparison.
    for (int step = 0; step < 40 && snack().isEmpty(); ++step) {
        session.clock.advance(250ms);
        test::waitUntil([&] { return !snack().isEmpty(); }, 50ms);
    }
    EXPECT_EQ(snack(), "Voucher sent to printer");
    screen->findChild<QToolButton*>("voucher-preview-copy")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "K7QM-4XP");
    // The new message takes the place of the one about the printer at once, without any time
    // passing on the clock.
    EXPECT_EQ(snack(), "Voucher code copied");
    screen->findChild<QPushButton*>("voucher-preview-done")->click();
    EXPECT_TRUE(done);
}

// A layby of two lines with a deposit paid: its receipt prints on the register's printer, and the
// preview says it was sent only once a printer took it.
TEST_F(PrintPreview, TheLaybyPreviewSaysSentOnlyOnceAPrinterTookTheReceipt)
{
    test::RecordingTcpListener counter;
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort());
    // One bike at 1200 and two bells at 15 make 1230, and with 200 paid 1030 is still due. It was
    // created at 20:55 UTC on the 13th, which is the morning of the 14th in Auckland.
    const Layby layby{.id = QStringLiteral("20261214205500#LAYBY001"), .customerName = QStringLiteral("Ana Smith"),
                      .orderId = QStringLiteral("20261214205500#ORDER001"),
                      .items = {LaybyItem{.productId = "p1", .name = "Bike", .qty = 1, .price = 1200},
                                LaybyItem{.productId = "p2", .name = "Bell", .qty = 2, .price = 15}},
                      .totalAmount = 1230, .amountPaid = 200, .createdAt = QStringLiteral("2026-12-13T20:55:00.000Z")};
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "listening" : "not listening");
        // In the first pass there is nothing to clear, and both calls do no harm. In the second
        // they take down the shop with the working printer.
        kept.clear();
        container.reset();
        ASSERT_NO_FATAL_FAILURE(start({test::printerRecord("p1", "Counter",
                                                           listening ? QStringLiteral("127.0.0.1:%1").arg(counter.port()) : closed)},
                                      {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})}));
        bool done = false;
        CapturedDocumentScreen* screen = makeLaybyPreviewScreen(*container, layby, [&] { done = true; }, &window);
        screen->resize(window.size());
        screen->show();
        settle();
        // The on-screen copy: the reference, the shop's local day and what is paid.
        QWidget* drawn = screen->findChild<QWidget*>("layby-paper");
        ASSERT_NE(drawn, nullptr);
        const QStringList shown = texts(drawn);
        // The reference is the part of the id before the # sign. The price of a line is for its
        // whole quantity, so two bells show $30.00.
        for (const char* line : {"LAYBY RECEIPT", "Ref:", "20261214205500", "Customer:", "Ana Smith", "Date:", "14/12/2026",
                                 "1x Bike", "$1200.00", "2x Bell", "$30.00", "TOTAL:", "$1230.00", "Deposit paid:",
                                 "$200.00", "BALANCE DUE:", "$1030.00", "Please keep this receipt.",
                                 "Thank you for your business!"})
            EXPECT_TRUE(shown.contains(QString::fromUtf8(line))) << line << " in " << shown.join('|').toStdString();
        EXPECT_TRUE(screen->findChildren<CapturePrinterPreview*>().isEmpty());
        EXPECT_FALSE(screen->savePdfButton()->isVisibleTo(screen));
        // The drawing is the same in both passes, as it does not depend on the printer, so one
        // picture is enough.
        if (listening) {
            ThemeController theme;
            theme.install(buildPosTheme(presetFor("paper", false).tokens()));
            settle();
            test::expectScreenshot(window, QStringLiteral("layby_preview"));
        }
        // The window outlives a pass, so the message of the first may still be on show. The loop
        // below waits for any text and would take the old one for the new outcome.
        if (SnackBar* earlier = window.findChild<SnackBar*>())
            earlier->dismiss();
        screen->printButton()->click();
        for (int step = 0; step < 80 && snack().isEmpty(); ++step) {
            session.clock.advance(250ms);
            test::waitUntil([&] { return !snack().isEmpty(); }, 50ms);
        }
        if (listening) {
            EXPECT_EQ(snack(), "Layby receipt sent to printer");
            ASSERT_TRUE(counter.waitForBytes(1));
            const QStringList printed = test::readEscPos(counter.received(), 576).texts();
            EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [](const QString& line) { return line.contains("LAYBY RECEIPT"); }));
            // The paper says "paid to date" where the screen says "deposit paid". Splitting at
            // blanks leaves the column widths out of the comparison.
            EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [](const QString& line) {
                return line.split(' ', Qt::SkipEmptyParts) == QStringList{"PAID", "TO", "DATE:", "$200.00"};
            })) << printed.join('\n').toStdString();
        } else {
            EXPECT_TRUE(snack().startsWith("Print error: Print failed with: ")) << snack().toStdString();
            EXPECT_EQ(window.findChild<SnackBar*>()->tone(), SnackBar::Tone::danger);
            // A failed print must not be reported as sent, not even as part of a longer sentence.
            EXPECT_FALSE(snack().contains("sent"));
        }
        // Leaving works the same after a failed print as after a good one.
        screen->findChild<QPushButton*>("layby-preview-done")->click();
        EXPECT_TRUE(done);
        // The next pass resets the container, and the screen still refers to it, so the screen
        // goes first.
        delete screen;
    }
}

}  // namespace
