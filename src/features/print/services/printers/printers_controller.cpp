/*
 * Searches the network for devices on one port and prints a test page on a given address. The
 * search reads its ranges and its search function from the container, then narrows the devices to
 * those with the wanted port open. The test opens its own printer for a single page and reports
 * the outcome as text for the user.
 */
#include "features/print/services/printers/printers_controller.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "features/print/services/printers/print_network_providers.h"
#include "utils/log_categories.h"
#include "utils/network_tools_provider.h"

#include <QDebug>

#include <algorithm>

namespace brelvo {

// Printers with the same name keep the order they had in the list.
void PrintersController::sortForDisplay(QList<Printer>& printers)
{
    std::stable_sort(printers.begin(), printers.end(),
                     [](const Printer& a, const Printer& b) { return a.name < b.name; });
}

QCoro::Task<QStringList> PrintersController::scanForPrinters(std::optional<QString> typed, int port)
{
    // A typed address adds to this machine's own networks; when neither gives a range, the result
    // is empty and no search starts.
    const QStringList ranges = NetworkTools::rangesToSearch(m_container.read(networkToolsProvider).searchNetworks(), {},
                                                            typed.value_or(QString()));
    if (ranges.isEmpty())
        co_return QStringList();
    PrinterSearch search = m_container.read(printerSearchProvider);
    QCoro::Task<QList<FoundDevice>> scanning = search(ranges, [](const FoundDevice&) {}, [](int, int) {});
    const QList<FoundDevice> devices = co_await std::move(scanning);
    QStringList found;
    for (const FoundDevice& device : devices)
        if (device.openPorts.contains(quint16(port)))
            found.append(device.address + QLatin1Char(':') + QString::number(port));
    co_return found;
}

// Only writes: the caller must have connected the printer, or the page is dropped without an
// error, and must disconnect it to learn whether the page was taken.
void PrintersController::writeTestPage(EscPosPrinter& printer)
{
    qCDebug(lcPrint).noquote() << QStringLiteral("test page: building the print commands");
    printer.text(QStringLiteral("Printer test page"), {.align = PrintAlign::center}, 1);
    printer.hr(QStringLiteral("="), 0, 1);
    printer.text(QStringLiteral("Regular: aA bB cC dD eE fF gG hH iI jJ kK lL mM nN oO pP qQ rR sS tT uU vV wW xX yY zZ"));
    // The code table is always Windows-1252, which carries both lines.
    printer.text(QStringLiteral("Special 1: àÀ èÈ éÉ ûÛ üÜ çÇ ôÔ"));
    printer.text(QStringLiteral("Special 2: blåbærgrød"));
    printer.text(QStringLiteral("Bold text"), {.bold = true});
    printer.text(QStringLiteral("Reverse text"), {.reverse = true});
    printer.text(QStringLiteral("Underlined text"), {.underline = true}, 1);
    printer.text(QStringLiteral("Align left"), {.align = PrintAlign::left});
    printer.text(QStringLiteral("Align center"), {.align = PrintAlign::center});
    printer.text(QStringLiteral("Align right"), {.align = PrintAlign::right}, 1);
    // Both factors are 2, doubling height and width, which is the 200% the line names.
    printer.text(QStringLiteral("Text size 200%"), {.height = 2, .width = 2});
    printer.feed(2);
    printer.cut();
}

QCoro::Task<QString> PrintersController::testPrinter(QString address)
{
    // Read before anything is opened, so an address that cannot be parsed throws without a
    // connection being made.
    const PrinterSettings settings = PrinterSettings::fromAddress(address);
    Clock& clock = m_container.read(clockProvider);
    // Lives in this coroutine's frame, so the connection is released on each way out, early
    // returns included.
    EscPosPrinter printer(PrintPaper::mm80, clock);
    const PrintConnectResult connected = co_await printer.connect(settings.host, settings.port);
    if (!connected.success)
        co_return connected.message();
    writeTestPage(printer);
    co_await clock.sleep(std::chrono::milliseconds(500));
    const bool whole = co_await printer.disconnect();
    // "Success" needs both steps: a connection that opened and a page that was taken whole.
    co_return whole ? connected.message() : EscPosPrinter::notSentWhole();
}

}  // namespace brelvo
