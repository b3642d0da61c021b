#include "features/print/services/setup/print_job_view.h"

namespace brelvo {

PrintJobView printJobView(const PrintSetup& setup, const std::optional<Site>& site, PrintJobKind kind,
                          const QStringList& chosenPrinters, const QStringList& chosenRegisters)
{
    PrintJobView view;
    for (const PrinterDevice& printer : setup.printers())
        view.printers.append({printer.id, printer.name, chosenPrinters.contains(printer.id)});
    QList<Register> on;
    if (site) {
        view.siteName = site->name;
        for (const Register& till : site->registers)
            if (!till.switchedOff)
                on.append(till);
    }
    view.choosesRegisters = kind != PrintJobKind::label && on.size() >= 2;
    if (view.choosesRegisters)
        for (const Register& till : on)
            view.registers.append({till.id, till.name, chosenRegisters.contains(till.id)});
    for (const QString& id : chosenPrinters)
        if (const std::optional<PrinterDevice> printer = setup.printer(id)) {
            view.paperWidth = static_cast<int>(printer->paperWidth);
            break;
        }
    return view;
}

}  // namespace brelvo
