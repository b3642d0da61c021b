/*
 * Finds the receipt printers of the printing register and runs one drawing function against each
 * of them over its own connection.
 */
#include "features/print/services/documents/register_receipt_printing.h"

#include "base/clock_provider.h"
#include "exceptions/app_exception.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "features/print/services/setup/print_setup_providers.h"

namespace brelvo {

QList<PrinterDevice> registerReceiptPrinters(ProviderContainer& container)
{
    const std::optional<Register> till = printingRegister(container);
    return container.read(printSetupNowProvider).receiptPrinters(till ? std::optional<QString>(till->id) : std::nullopt);
}

// draw is called once per device, so it has to produce the whole document each time and must not
// use up what it draws from.
QCoro::Task<void> printOnEachPrinter(ProviderContainer& container, QList<PrinterDevice> printers,
                                     std::function<void(PrintSurface&)> draw, std::optional<int> delayMs)
{
    Clock& clock = container.read(clockProvider);
    for (const PrinterDevice& device : printers) {
        EscPosPrinter printer(paperForWidth(device.paperWidth), clock);
        const PrintConnectResult connected = co_await printer.connect(device.ip(), device.port());
        if (!connected.success)
            throw AppException(QStringLiteral("Print failed with: ") + connected.message());
        draw(printer);
        // Drawing can return normally although the job did not go out; the result of disconnect
        // decides, so it has to be checked before the next printer is tried.
        if (!co_await printer.disconnect(delayMs))
            throw AppException(QStringLiteral("Print failed with: ") + EscPosPrinter::notSentWhole());
    }
}

}  // namespace brelvo
