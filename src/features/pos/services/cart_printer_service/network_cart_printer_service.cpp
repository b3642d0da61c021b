/*
 * Sends dockets and receipts to network printers and pulses the cash drawer. A docket print queues
 * behind other prints of the same cart, works out which lines to send, writes them printer by
 * printer, then records what the kitchen now holds and reports the failures together. A receipt
 * print has no queue and stops at its first failure. Page data is gathered just before the layout
 * functions write it. A print can outlast the app's scope, so the app token is checked after waits
 * before the container is used again.
 */
#include "features/pos/services/cart_printer_service/network_cart_printer_service.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/app_tasks.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/staff_sentence.h"
#include "core/deadline.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/session/loaded_site.h"
#include "exceptions/app_exception.h"
#include "features/pos/model/docket_delta.h"
#include "features/pos/services/cart_printer_service/docket_layout.h"
#include "features/pos/services/cart_printer_service/receipt_layout.h"
#include "features/pos/services/cart_service.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace brelvo {

namespace {

const QString kPrintFailed = QStringLiteral("Print failed with: ");

QString categoryOfLine(const CartItem& line)
{
    return line.categoryId.value_or(QString());
}

QList<CartItem> takenBy(const PrintTarget& target, const QList<CartItem>& lines)
{
    return target.itemsFor<CartItem>(lines, &categoryOfLine);
}

// Job and printer together identify a target: printer p under jobs a and b gives "a|p" and "b|p",
// so printing one does not count as printing the other.
QString targetPair(const PrintTarget& target)
{
    return target.job.id + QLatin1Char('|') + target.printer.id;
}

void addIds(QSet<QString>& ids, const QList<CartItem>& lines)
{
    for (const CartItem& line : lines)
        ids.insert(line.id.value_or(QString()));
}

std::optional<QString> registerIdOf(const std::optional<Register>& till)
{
    return till ? std::optional<QString>(till->id) : std::nullopt;
}

// A live docket job, paused or not: with more than one, each docket names its job.
bool hasSeveralDocketJobs(const PrintSetup& setup)
{
    const QList<PrintJob> jobs = setup.jobs();
    return std::count_if(jobs.cbegin(), jobs.cend(),
                         [](const PrintJob& job) { return job.kind == PrintJobKind::docket; })
           > 1;
}

// With autoOnly the list holds just the targets printed once the cart is paid, which is why
// printDocketInTurn also keeps the full list.
QList<PrintTarget> targetsToPrint(const PrintSetup& setup, PrintJobKind kind, const std::optional<Register>& till,
                                  bool autoOnly)
{
    return autoOnly ? setup.printedWhenPaid(kind, till ? &*till : nullptr) : setup.targets(kind, registerIdOf(till));
}

// The audit entry is started as an app task and not awaited, so a slow log does not hold up the
// next printer.
void logPrinted(ProviderContainer& container, AuditAction action, const PrintTarget& target, const QString& cartId)
{
    const QJsonObject details{{"printerName", target.printer.name}, {"printerIp", target.ip()}};
    container.read(appTasksProvider)
        .start(container.read(auditServiceProvider).logEvent(action, details, QStringLiteral("ORDER"), cartId));
}

// The current staff record once it has loaded, or none after `limit`.
QCoro::Task<std::optional<Staff>> currentStaffWithin(ProviderContainer& container, Clock& clock,
                                                     std::chrono::milliseconds limit, CancellationToken app)
{
    using StaffValue = AsyncValue<std::optional<Staff>>;
    if (container.read(currentStaffStreamProvider).isLoading()) {
        // Shared by the listener and the timer: either one can end the wait, and the references
        // they hold keep it alive for a late call.
        auto settled = std::make_shared<SharedResult<bool>>();
        const ProviderSubscription waiting =
            container.listen(currentStaffStreamProvider, [settled](const StaffValue& next) {
                // From the event loop: resuming here would drop the subscription inside its own call.
                if (!next.isLoading())
                    QTimer::singleShot(0, [settled] { settled->setValue(true); });
            });
        const TimerHandle deadline = clock.singleShot(limit, [settled] { settled->setValue(false); });
        co_await *settled;
        if (!app)
            co_return std::nullopt;
    }
    const StaffValue& staff = container.read(currentStaffStreamProvider);
    const std::optional<Staff>* record = staff.valueOrNull();
    co_return record ? *record : std::nullopt;
}

}  // namespace

QString printFailureText(std::exception_ptr failure)
{
    // A printer's refusal names the printer and what it said; anything else is logged.
    const QString lead = QStringLiteral("Print failed.");
    const QString text = staffSentence(failure, lead, lcPos());
    // Text that already starts with the prefix is returned as it is, so the words are not doubled;
    // "Bar: offline" becomes "Print failed with: Bar: offline".
    return text == lead || text.startsWith(kPrintFailed) ? text : kPrintFailed + text;
}

// The token is taken once, here, so that later checks do not have to go through a container that
// may be gone.
NetworkCartPrinterService::NetworkCartPrinterService(ProviderContainer& container)
    : m_container(container), m_app(container.read(appTasksProvider).token())
{
}

const Provider<CartPrinterService> cartPrinterServiceProvider{[](Ref& ref) -> std::shared_ptr<CartPrinterService> {
    // Watching the site id makes a site change build a new service, which starts with an empty
    // table of docket queues.
    ref.watch(currentSiteIdProvider);
    return std::make_shared<NetworkCartPrinterService>(ref.container());
}};

QCoro::Task<void> NetworkCartPrinterService::printDocket(Cart cart, bool autoOnly, DocketPrint what)
{
    // A print that runs on after a site change keeps its own service.
    const std::shared_ptr<NetworkCartPrinterService> keep = weak_from_this().lock();
    const QString cartId = cart.id;
    std::shared_ptr<CartDockets> dockets = m_dockets.value(cartId);
    if (!dockets) {
        dockets = std::make_shared<CartDockets>();
        m_dockets.insert(cartId, dockets);
    }
    // Counted before the first wait, so a print of the same cart that finishes meanwhile leaves
    // the shared entry in place.
    ++dockets->pending;
    // The failure is held until the count is lowered; letting it out at once would leave the entry
    // in the map.
    std::exception_ptr failure;
    try {
        // The cart can be captured by reference because this coroutine's frame holds it until the
        // queued work is done. The local shared pointer likewise keeps the queue entry alive for
        // the reference passed on.
        auto work = [this, &cart, autoOnly, what, dockets] {
            return printDocketInTurn(cart, autoOnly, what, *dockets);
        };
        co_await dockets->queue.run(std::move(work));
    } catch (...) {
        failure = std::current_exception();
    }
    // With two prints pending, the first lowers the count to 1 and the second still finds the
    // recorded copy; the second reaches 0 and removes it. A later print then starts from its
    // cart's own sent list.
    if (--dockets->pending == 0)
        m_dockets.remove(cartId);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> NetworkCartPrinterService::printDocketInTurn(Cart cart, bool autoOnly, DocketPrint what,
                                                               CartDockets& dockets)
{
    Clock& clock = m_container.read(clockProvider);
    const PrintSetup setup = m_container.read(printSetupNowProvider);
    const std::optional<Register> till = printingRegister(m_container);
    const bool severalDockets = hasSeveralDocketJobs(setup);
    const QList<PrintTarget> allTargets = setup.targets(PrintJobKind::docket, registerIdOf(till));
    const QList<PrintTarget> printTargets = targetsToPrint(setup, PrintJobKind::docket, till, autoOnly);

    const QList<CartItem> sent = dockets.recorded ? *dockets.recorded : cart.sent;
    DocketDelta delta;
    // A changes print sends the difference from the sent list and can carry cancellations. A copy
    // repeats what was sent, or the cart's goods when nothing was, and a whole print ignores the
    // sent list; neither of these two has cancellations.
    switch (what) {
    case DocketPrint::changes: delta = docketDelta(cart.items, sent); break;
    case DocketPrint::copy: delta.added = sent.isEmpty() ? docketGoods(cart.items) : sent; break;
    case DocketPrint::whole: delta.added = docketGoods(cart.items); break;
    }
    if (delta.isEmpty())
        co_return;

    QStringList errors;
    QSet<QString> failed;
    QSet<QString> printedPairs;
    for (const PrintTarget& target : printTargets) {
        // Noted before the empty check, so a printer with nothing to print still counts as covered
        // when the left-out printers are looked up below.
        printedPairs.insert(targetPair(target));
        const QList<CartItem> goods = docketGoods(takenBy(target, delta.added));
        const QList<CartItem> cancels = takenBy(target, delta.cancelled);
        if (goods.isEmpty() && cancels.isEmpty())
            continue;
        co_await clock.sleep(beforeDocketConnect);
        // Leaving here also skips the recording of sent lines, which needs the container.
        if (!m_app)
            co_return;
        try {
            EscPosPrinter printer(paperForWidth(target.printer.paperWidth), clock);
            const QString ip = target.ip();
            const PrintConnectResult connected = co_await printer.connect(ip, target.port());
            if (!m_app)
                co_return;
            // Caught by the handler below: this printer gets an error entry and the loop goes on
            // to the next one.
            if (!connected.success)
                throw AppException(connected.message());
            const std::optional<QString> heading =
                severalDockets ? target.job.headingOn(&target.printer) : std::nullopt;
            co_await printDocketToPrinter(printer, target.job.printTemplate, cart, goods, heading, cancels,
                                          what == DocketPrint::copy);
            if (!m_app)
                co_return;
            co_await clock.sleep(beforeDisconnect);
            if (!m_app)
                co_return;
            const bool whole = co_await printer.disconnect();
            if (!m_app)
                co_return;
            // A docket not sent in full counts as failed even if part of it was printed: it is not
            // logged, and its lines join the failed set.
            if (!whole)
                throw AppException(EscPosPrinter::notSentWhole());
            logPrinted(m_container, AuditAction::docketPrinted, target, cart.id);
        } catch (...) {
            if (!m_app)
                co_return;
            errors.append(
                target.printer.name + QStringLiteral(": ")
                + staffSentence(std::current_exception(), QStringLiteral("The docket was not sent."), lcPos()));
            // The set holds line ids, not printers, so a line routed to two printers counts as
            // failed when either one fails.
            addIds(failed, goods);
            addIds(failed, cancels);
        }
    }

    if (what == DocketPrint::changes) {
        // Lines of a printer this print left out (only when printing by itself once paid) wait
        // for the next print, as failed ones do.
        for (const PrintTarget& target : allTargets) {
            // With printers A and B set up and A alone printing when paid, B's lines join the
            // failed set here although nothing went wrong.
            if (printedPairs.contains(targetPair(target)))
                continue;
            addIds(failed, takenBy(target, delta.added));
            addIds(failed, takenBy(target, delta.cancelled));
        }
        QList<CartItem> kitchenCopy = sentAfter(failed, cart.items, sent);
        co_await m_container.read(cartServiceProvider).markSent(cart.id, kitchenCopy);
        // Set after markSent has returned, so if that throws, the prints still waiting go on using
        // the earlier record.
        dockets.recorded = std::move(kitchenCopy);
    }
    // Raised last, so the lines that did reach a printer are on record before the caller hears of
    // the failure. Two failures are joined as "Print failed with: Bar: ...; Grill: ...".
    if (!errors.isEmpty())
        throw AppException(kPrintFailed + errors.join(QStringLiteral("; ")));
}

QCoro::Task<void> NetworkCartPrinterService::printReceipt(Cart cart, bool autoOnly, QList<Voucher> issuedVouchers,
                                                          std::optional<Layby> layby,
                                                          std::optional<LaybyTransaction> laybyTransaction)
{
    const std::shared_ptr<NetworkCartPrinterService> keep = weak_from_this().lock();
    Clock& clock = m_container.read(clockProvider);
    const PrintSetup setup = m_container.read(printSetupNowProvider);
    const std::optional<Register> till = printingRegister(m_container);
    // A failure throws out of this loop, so the printers after it are not tried. A printer that
    // takes none of the lines is not skipped either; both differ from the docket loop.
    for (const PrintTarget& target : targetsToPrint(setup, PrintJobKind::receipt, till, autoOnly)) {
        const QList<CartItem> items = takenBy(target, cart.items);
        EscPosPrinter printer(paperForWidth(target.printer.paperWidth), clock);
        const QString ip = target.ip();
        // Named like a docket's failure, so staff know which printer to look at.
        const QString failedOn = kPrintFailed + target.printer.name + QStringLiteral(": ");
        const PrintConnectResult connected = co_await printer.connect(ip, target.port());
        if (!m_app)
            co_return;
        if (!connected.success)
            throw AppException(failedOn + connected.message());
        co_await printReceiptToPrinter(printer, target.job.printTemplate, cart, items, issuedVouchers, layby,
                                       laybyTransaction);
        co_await clock.sleep(beforeDisconnect);
        if (!m_app)
            co_return;
        const bool whole = co_await printer.disconnect();
        if (!m_app)
            co_return;
        if (!whole)
            throw AppException(failedOn + EscPosPrinter::notSentWhole());
        logPrinted(m_container, AuditAction::receiptPrinted, target, cart.id);
    }
}

QCoro::Task<void> NetworkCartPrinterService::openCashDrawer()
{
    const std::shared_ptr<NetworkCartPrinterService> keep = weak_from_this().lock();
    try {
        Clock& clock = m_container.read(clockProvider);
        const std::optional<Register> till = printingRegister(m_container);
        const QList<PrintTarget> receipts =
            m_container.read(printSetupNowProvider).targets(PrintJobKind::receipt, registerIdOf(till));
        // The first receipt printer with an address is used, and no other is tried if it does not
        // connect.
        const auto drawerTarget = std::find_if(receipts.cbegin(), receipts.cend(),
                                               [](const PrintTarget& target) { return !target.ip().isEmpty(); });
        if (drawerTarget == receipts.cend())
            co_return;
        const PrinterDevice device = drawerTarget->printer;
        EscPosPrinter printer(paperForWidth(device.paperWidth), clock);
        const QString ip = device.ip();
        const PrintConnectResult connected = co_await printer.connect(ip, device.port());
        if (!connected.success || !m_app)
            co_return;
        printer.drawer();
        // Gives the pulse time to get through before the connection closes.
        co_await clock.sleep(afterDrawerPulse);
        if (m_app)
            co_await printer.disconnect();
    } catch (...) {
        // The drawer is a convenience: a sale never waits on it or reports it.
    }
}

// Nothing reaches the surface until both lookups are done. They run one after the other, each
// limited by lookupLimit, so a docket can wait about 1000 + 1000 = 2000 ms here, with the printer
// already connected when printDocketInTurn is the caller.
QCoro::Task<void> NetworkCartPrinterService::printDocketToPrinter(PrintSurface& surface,
                                                                  std::optional<PrintTemplate> printTemplate, Cart cart,
                                                                  QList<CartItem> items, std::optional<QString> heading,
                                                                  QList<CartItem> cancelItems, bool copy)
{
    DocketPage page{.items = std::move(items),
                    .cancelItems = std::move(cancelItems),
                    .printTemplate = std::move(printTemplate),
                    .heading = std::move(heading),
                    .copy = copy};
    page.productCourses = co_await productCoursesNow();
    if (!m_app)
        co_return;
    page.printedBy = co_await whoIsPrinting();
    if (!m_app)
        co_return;
    page.zone = m_container.read(clockProvider).timeZone();
    writeDocket(surface, cart, page);
}

// Builds the page without waiting on anything, so the receipt is written in one go and
// printReceipt checks the token next after its own sleep.
QCoro::Task<void> NetworkCartPrinterService::printReceiptToPrinter(
    PrintSurface& surface, std::optional<PrintTemplate> printTemplate, Cart cart, QList<CartItem> items,
    QList<Voucher> issuedVouchers, std::optional<Layby> layby, std::optional<LaybyTransaction> laybyTransaction)
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    const ReceiptPage page{
        .items = std::move(items),
        .printTemplate = std::move(printTemplate),
        .issuedVouchers = std::move(issuedVouchers),
        .layby = std::move(layby),
        .laybyTransaction = std::move(laybyTransaction),
        .siteName = site ? site->name : QString(),
        .terminalReceipt = m_container.read(terminalReceiptTextProvider),
        .zone = m_container.read(clockProvider).timeZone(),
    };
    writeReceipt(surface, cart, page);
    co_return;
}

QCoro::Task<QHash<QString, Course>> NetworkCartPrinterService::productCoursesNow()
{
    // A slow or failing catalogue only costs the courses taken from products.
    try {
        QCoro::Task<QList<Product>> products = settledValue(m_container, productsListFutureProvider);
        const QList<Product> list =
            co_await withDeadline(std::move(products), m_container.read(clockProvider), lookupLimit);
        co_return productCourses(list);
    } catch (...) {
        // An empty table is a usable answer: lines that carry their own course keep it, and the
        // others print without a heading.
        co_return QHash<QString, Course>();
    }
}

QCoro::Task<std::optional<QString>> NetworkCartPrinterService::whoIsPrinting()
{
    std::optional<StaffEntry> staff;
    // Without a staff id there is no record to wait for, so the docket goes straight to the
    // signed-in user.
    if (m_container.read(currentStaffIdProvider)) {
        try {
            const std::optional<Staff> record =
                co_await currentStaffWithin(m_container, m_container.read(clockProvider), lookupLimit, m_app);
            // None here says nothing about the name: printDocketToPrinter checks the token next
            // and stops before writing.
            if (!m_app)
                co_return std::nullopt;
            if (record)
                staff = record->entry();
        } catch (...) {
            // The signed-in user names the docket instead.
        }
    }
    std::optional<AppUser> user;
    try {
        // Takes the user as known at this moment, without waiting; with no value and no staff
        // name, the docket leaves the footer row out.
        if (const std::optional<AppUser>* signedIn = m_container.read(currentUserProvider).valueOrNull())
            user = *signedIn;
    } catch (...) {
    }
    co_return docketPrintedBy(staff, user);
}

}  // namespace brelvo
