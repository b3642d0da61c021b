/*
 * Makes a customer's statement of account, either captured for a preview or printed on the
 * register's receipt printers. Both ways first read the ledger afresh and cut it down to the
 * current period, then draw through the same method, so preview and paper share one layout.
 * Entries are held newest first and printed oldest first. An empty ledger, an unreadable date or,
 * when printing, a missing printer ends the work with an exception.
 */
#include "features/print/services/documents/customer_statement_print_service.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/session/current_site.h"
#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/print/services/documents/register_receipt_printing.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace brelvo {

namespace {

// Balances nearer to zero than this count as settled, which absorbs the small remainders of
// floating-point sums.
constexpr double kHalfCent = 0.005;

// Printed papers write "$" and two decimals, whatever the screens' money format.
QString statementAmount(double amount)
{
    const QString text = QString::number(amount, 'f', 2);
    // A small negative such as -0.004 formats as "-0.00", and its sign would mean nothing on
    // paper.
    return text == QStringLiteral("-0.00") ? QStringLiteral("0.00") : text;
}

PrintStyles statementBold(PrintAlign align = PrintAlign::left, int size = 1)
{
    return PrintStyles{.bold = true, .align = align, .height = size, .width = size};
}

PrintStyles statementPlain(PrintAlign align)
{
    return PrintStyles{.align = align};
}

QDateTime entryTime(const CustomerTransaction& entry, const Clock& clock)
{
    const QDateTime at = QDateTime::fromString(entry.timestamp, Qt::ISODateWithMs);
    // Throws instead of leaving the date out. The valid time is then moved to the clock's zone,
    // which decides the day printed: 23:30 UTC falls on the next day at UTC+10.
    if (!at.isValid())
        throw FormatException(QStringLiteral("Invalid date format: \"") + entry.timestamp + QLatin1Char('"'));
    return at.toTimeZone(clock.timeZone());
}

}  // namespace

QList<CustomerTransaction> CustomerStatementPrintService::statementEntries(const QList<CustomerTransaction>& ledger)
{
    if (ledger.isEmpty())
        throw AppException(QStringLiteral("No transactions to print"));
    // The newest entry opens the period even when it squared the account: a statement of only
    // the payment that cleared it would show a payment against nothing.
    QList<CustomerTransaction> entries{ledger.constFirst()};
    // Goes back through older entries up to and including the one that last brought the balance to
    // zero. Balances of -30, -50, 0 and -20, newest first, keep the first three. If none is zero,
    // the whole ledger is kept.
    for (qsizetype i = 1; i < ledger.size(); ++i) {
        entries.append(ledger[i]);
        if (std::abs(ledger[i].balance) < kHalfCent)
            break;
    }
    return entries;
}

QString CustomerStatementPrintService::fileNamePart(const QString& name)
{
    static const QRegularExpression dropped(QStringLiteral("[^A-Za-z0-9_\\s-]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // "Café / Bar #2" loses the é, the slash and the hash, and each run of blanks becomes one
    // underscore: "Caf_Bar_2". Trimming first avoids underscores at the ends. A name with no
    // permitted characters gives an empty string.
    QString kept = name;
    kept.remove(dropped);
    return kept.trimmed().replace(blanks, QStringLiteral("_"));
}

// `customerId` is a reference used across a suspension, so the caller must keep the string alive.
// Both callers do, as they hold the customer by value in their own coroutine.
QCoro::Task<QList<CustomerTransaction>> CustomerStatementPrintService::readEntries(const QString& customerId)
{
    // A statement is money owed: never one from a ledger read before the last sale.
    m_container.invalidate(customerTransactionsFutureProvider(customerId));
    const QList<CustomerTransaction> ledger =
        co_await settledValue(m_container, customerTransactionsFutureProvider(customerId));
    co_return statementEntries(ledger);
}

void CustomerStatementPrintService::printStatementToPrinter(PrintSurface& target, const Customer& customer,
                                                            const QList<CustomerTransaction>& entries) const
{
    // Every date is read before anything is drawn, so a printer never gets half a statement.
    QList<QDateTime> times;
    // `times` runs parallel to `entries`, and the table below relies on the same index in both.
    for (const CustomerTransaction& entry : entries)
        times.append(entryTime(entry, m_clock));

    target.text(QStringLiteral("STATEMENT OF ACCOUNT"), statementBold(PrintAlign::center, 2), 1);
    target.text(customer.name, statementBold(PrintAlign::center));
    if (customer.phone && !customer.phone->isEmpty())
        target.text(*customer.phone, statementPlain(PrintAlign::center));
    if (customer.email && !customer.email->isEmpty())
        target.text(*customer.email, statementPlain(PrintAlign::center));
    target.emptyLines(1);
    const QDateTime now = m_clock.now();
    target.text(QStringLiteral("Date: %1/%2/%3 %4")
                    .arg(now.date().day())
                    .arg(now.date().month())
                    .arg(now.date().year())
                    .arg(now.toString(QStringLiteral("HH:mm"))),
                statementPlain(PrintAlign::center), 1);
    target.hr();
    // The widths 5, 3, 2 and 2 fill the twelve parts of the paper, and the entry rows repeat them
    // so that the figures stand under their headings.
    target.row({PrintColumn(5, QStringLiteral("Date")), PrintColumn(3, QStringLiteral("Type")),
                PrintColumn(2, QStringLiteral("Amount"), statementPlain(PrintAlign::right)),
                PrintColumn(2, QStringLiteral("Balance"), statementPlain(PrintAlign::right))});
    target.hr();
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const CustomerTransaction& entry = entries[i];
        const QDate day = times[i].date();
        // The balance is printed without its sign, and the closing line says which way the account
        // stands. The amount keeps its sign. A missing type or amount leaves its cell empty, so
        // the other columns keep their places.
        target.row({PrintColumn(5, QStringLiteral("%1/%2").arg(day.day()).arg(day.month())),
                    PrintColumn(3, entry.type ? dbName(*entry.type) : QString()),
                    PrintColumn(2, entry.amount ? statementAmount(*entry.amount) : QString(),
                                statementPlain(PrintAlign::right)),
                    PrintColumn(2, statementAmount(std::abs(entry.balance)), statementPlain(PrintAlign::right))});
        if (!entry.note.isEmpty())
            target.text(QStringLiteral("  ") + entry.note, PrintStyles{.font = PrintFont::a});
    }
    target.hr(QStringLiteral("="));
    // The newest entry carries the current balance, and a negative one is owed by the customer:
    // -42.5 prints as "Amount Owing" and "$42.50".
    const double balance = entries.constFirst().balance;
    const QString standing = balance < -kHalfCent  ? QStringLiteral("Amount Owing")
                             : balance > kHalfCent ? QStringLiteral("Credit Balance")
                                                   : QStringLiteral("Balance");
    target.row({PrintColumn(6, standing, statementBold()),
                PrintColumn(6, QStringLiteral("$") + statementAmount(std::abs(balance)),
                            statementBold(PrintAlign::right, 2))});
    target.hr(QStringLiteral("="), 0, 1);
    // There may be no value yet, or a value without a site. Either way an empty line is printed
    // and the statement goes on.
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    target.text(site && *site ? (*site)->name : QString(), statementPlain(PrintAlign::center));
    target.feed(2);
    target.cut();
}

QCoro::Task<std::shared_ptr<CapturePrinter>> CustomerStatementPrintService::captureStatement(Customer customer)
{
    const QList<CustomerTransaction> entries = co_await readEntries(customer.id);
    const QList<PrinterDevice> printers = registerReceiptPrinters(m_container);
    // The capture takes the paper of the first receipt printer, or 80 mm where none is set up, so
    // a preview needs no printer.
    auto capture = std::make_shared<CapturePrinter>(
        paperForWidth(printers.isEmpty() ? 80 : printers.constFirst().paperWidth));
    printStatementToPrinter(*capture, customer, entries);
    co_return capture;
}

QCoro::Task<QString> CustomerStatementPrintService::printStatement(Customer customer)
{
    const QList<CustomerTransaction> entries = co_await readEntries(customer.id);
    // Looked up after the ledger is read, so a customer without transactions gets that message
    // first, even with no printer set up.
    const QList<PrinterDevice> printers = registerReceiptPrinters(m_container);
    if (printers.isEmpty())
        throw AppException(QStringLiteral("No receipt printer configured"));
    // The lambda refers to this coroutine's `customer` and `entries`, which stay alive because the
    // printing is awaited here. Each run draws the same entries.
    co_await printOnEachPrinter(m_container, printers,
                                [&](PrintSurface& printer) { printStatementToPrinter(printer, customer, entries); });
    co_return QStringLiteral("Statement printed successfully");
}

const Provider<CustomerStatementPrintService> customerStatementServiceProvider{[](Ref& ref) {
    return std::make_unique<CustomerStatementPrintService>(ref.container(), ref.read(clockProvider));
}};

}  // namespace brelvo
