/*
 * Draws a layby with one layout, drawReceipt, onto whichever surface it is given: a capture
 * printer, or the printers of the register in turn. Both public methods look up the site name
 * first, so a site that is not loaded ends the job before anything is drawn or a connection is
 * opened. The container and the clock are held by reference and have to outlive the service and a
 * print still under way.
 */
#include "features/print/services/documents/layby_printer_service.h"

#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "exceptions/app_exception.h"
#include "features/print/services/documents/register_receipt_printing.h"

#include <QDateTime>
#include <QLocale>

namespace brelvo {

namespace {

// Each printer is given this long to take the receipt before its connection closes.
constexpr int kSettleMs = 500;

// Receipts write "$" and two decimals, whatever the screens' money format.
QString laybyDollars(double amount)
{
    // The number is written without grouping and with a point whatever the locale: 1234.5 becomes
    // "$1234.50".
    return QStringLiteral("$") + QString::number(amount, 'f', 2);
}

PrintStyles laybyBold(PrintAlign align = PrintAlign::left)
{
    return PrintStyles{.bold = true, .align = align};
}

PrintStyles laybyPlain(PrintAlign align)
{
    return PrintStyles{.align = align};
}

}  // namespace

QString LaybyPrinterService::siteName() const
{
    const AsyncValue<std::optional<Site>>& site = m_container.read(currentSiteProvider);
    const std::optional<Site>* loaded = site.latestValue();
    // Two kinds of absence end in the same error: no value loaded yet (null pointer) and a loaded
    // value that holds no site (empty optional).
    if (!loaded || !*loaded)
        throw AppException(QStringLiteral("No site selected"));
    return (*loaded)->name;
}

std::unique_ptr<CapturePrinter> LaybyPrinterService::generateLaybyReceipt(const Layby& layby) const
{
    auto printer = std::make_unique<CapturePrinter>(PrintPaper::mm80);
    drawReceipt(*printer, siteName(), layby);
    return printer;
}

QCoro::Task<void> LaybyPrinterService::printLaybyReceipt(Layby layby)
{
    const QString name = siteName();
    const QList<PrinterDevice> printers = registerReceiptPrinters(m_container);
    if (printers.isEmpty())
        throw AppException(QStringLiteral("No receipt printers configured"));
    // The lambda borrows name and layby by reference. Both live in this coroutine's frame until
    // the co_await is over, which is why layby is taken by value: a reference to the caller's
    // object could dangle while a printer is still being waited for.
    co_await printOnEachPrinter(m_container, printers, [&](PrintSurface& printer) { drawReceipt(printer, name, layby); }, kSettleMs);
}

void LaybyPrinterService::drawReceipt(PrintSurface& printer, const QString& name, const Layby& layby) const
{
    printer.text(name.toUpper(), laybyBold(PrintAlign::center), 1);
    printer.text(QStringLiteral("LAYBY RECEIPT"),
                  PrintStyles{.bold = true, .align = PrintAlign::center, .height = 2, .width = 2}, 1);
    printer.hr(QStringLiteral("-"), 0, 1);
    // The column widths of each row in this receipt add up to 12 (4 + 8, 9 + 3, 6 + 6); keep that
    // sum when changing one.
    printer.row({PrintColumn(4, QStringLiteral("REF:"), laybyBold()), PrintColumn(8, layby.reference(), laybyPlain(PrintAlign::right))});
    printer.row({PrintColumn(4, QStringLiteral("CUSTOMER:"), laybyBold()),
                  PrintColumn(8, layby.customerName, laybyPlain(PrintAlign::right))});
    const QDateTime created = QDateTime::fromString(layby.createdAt, Qt::ISODateWithMs);
    if (created.isValid()) {
        // The zone is applied before the day is taken: 23:30 UTC on the 1st prints as the 2nd in a
        // zone ten hours ahead. The C locale keeps the month names English.
        const QString day = QLocale::c().toString(created.toTimeZone(m_clock.timeZone()), QStringLiteral("dd MMM yyyy"));
        printer.row({PrintColumn(4, QStringLiteral("DATE:"), laybyBold()), PrintColumn(8, day, laybyPlain(PrintAlign::right))});
    }
    printer.hr(QStringLiteral("-"), 0, 1);
    printer.text(QStringLiteral("ITEMS"), laybyBold(), 0);
    // The quantity is padded to three characters and followed by a blank, so names line up: 2 and
    // 12 both start the name at the fifth character. The name is cut at 20 characters.
    for (const LaybyItem& item : layby.items)
        printer.row({PrintColumn(9, QString::number(item.qty).leftJustified(3) + QLatin1Char(' ') + item.name.left(20)),
                      PrintColumn(3, laybyDollars(item.price * item.qty), laybyPlain(PrintAlign::right))});
    printer.hr(QStringLiteral("-"), 0, 1);
    printer.row({PrintColumn(6, QStringLiteral("TOTAL:"), laybyBold()), PrintColumn(6, laybyDollars(layby.totalAmount), laybyBold(PrintAlign::right))});
    if (layby.amountPaid > 0)
        printer.row({PrintColumn(6, QStringLiteral("PAID TO DATE:"), laybyBold()),
                     PrintColumn(6, laybyDollars(layby.amountPaid), laybyPlain(PrintAlign::right))});
    // The balance comes from the layby itself, not from the two amounts printed above, and is
    // printed even when nothing has been paid.
    printer.row({PrintColumn(6, QStringLiteral("BALANCE DUE:"), laybyBold()),
                  PrintColumn(6, laybyDollars(layby.amountRemaining()),
                              PrintStyles{.bold = true, .align = PrintAlign::right, .height = 2, .width = 2})});
    printer.hr(QStringLiteral("-"), 0, 1);
    printer.text(QStringLiteral("Please keep this receipt."), laybyPlain(PrintAlign::center), 1);
    printer.text(QStringLiteral("Thank you for your business!"), laybyPlain(PrintAlign::center), 1);
    printer.cut();
}

const Provider<LaybyPrinterService> laybyPrinterServiceProvider{[](Ref& ref) {
    return std::make_unique<LaybyPrinterService>(ref.container(), ref.read(clockProvider));
}};

}  // namespace brelvo
