#pragma once

// Printing a document on the receipt printers of the register this device prints for: the
// statement, the voucher slip and the layby receipt all go out this way.

#include "base/di/provider_container.h"
#include "features/print/model/printer_device.h"
#include "features/print/model/print_surface.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// `PrintSetup.receiptPrinters` of the printing register, in job order.
QList<PrinterDevice> registerReceiptPrinters(ProviderContainer& container);

// Draws on each printer in turn, each connection closed (after `delayMs`, when given) before the
// next opens. A printer that fails stops the rest, those before it having printed: "Print failed
// with: " and the printer's reason.
QCoro::Task<void> printOnEachPrinter(ProviderContainer& container, QList<PrinterDevice> printers,
                                     std::function<void(PrintSurface&)> draw, std::optional<int> delayMs = std::nullopt);

}  // namespace brelvo
