#pragma once

// The layby receipt: a layby's customer, lines, total, what was paid and what is still due,
// recorded on an 80 mm capture printer for the layby's print preview to show or e-mail, and
// printed on the receipt printers of the register this device prints for.

#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/customers/model/layby.h"
#include "features/print/model/capture_printer.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

class LaybyPrinterService {
public:
    LaybyPrinterService(ProviderContainer& container, const Clock& clock) : m_container(container), m_clock(clock) {}

    // Fails with "No site selected" while the current site is not loaded. The date is the
    // layby's creation in the clock's zone; one that does not read leaves the DATE row out.
    std::unique_ptr<CapturePrinter> generateLaybyReceipt(const Layby& layby) const;
    // On each receipt printer of the printing register; throws with the reason when one did not
    // print ("No receipt printers configured" without any).
    QCoro::Task<void> printLaybyReceipt(Layby layby);

private:
    QString siteName() const;
    void drawReceipt(PrintSurface& printer, const QString& name, const Layby& layby) const;

    ProviderContainer& m_container;
    const Clock& m_clock;
};

extern const Provider<LaybyPrinterService> laybyPrinterServiceProvider;

}  // namespace brelvo
