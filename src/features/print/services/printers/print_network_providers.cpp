/*
 * Connects the providers to the network tools: each function reads the tools from the container
 * and passes the work on to the reach test, the address list or the scan.
 */
#include "features/print/services/printers/print_network_providers.h"

#include "base/di/provider_container.h"
#include "features/print/model/printer_device.h"
#include "features/print/services/printers/printer_reach.h"
#include "utils/network_tools_provider.h"

namespace brelvo {

QCoro::Task<bool> printerFound(Ref& ref, const QString& address)
{
    // A temporary printer splits the stored address, so host and port are read by the same rules
    // as for a set-up printer. The address is copied before the first wait, so the caller's
    // reference need not last longer.
    PrinterDevice printer;
    printer.address = address;
    NetworkTools& tools = ref.read(networkToolsProvider);
    QCoro::Task<bool> reaching = canReach(tools, printer.ip(), printer.port());
    co_return co_await std::move(reaching);
}

QCoro::Task<QStringList> deviceAddressesNow(Ref& ref)
{
    co_return deviceAddresses(ref.read(networkToolsProvider));
}

namespace {

// A coroutine of its own, so the frame holds what it needs rather than the closure that called it.
QCoro::Task<QList<FoundDevice>> scanForPrinters(NetworkTools& tools, QStringList ranges,
                                                std::function<void(const FoundDevice&)> onFound,
                                                std::function<void(int, int)> onProgress)
{
    ScanSettings settings;
    settings.onFound = std::move(onFound);
    settings.onProgress = std::move(onProgress);
    QCoro::Task<QList<FoundDevice>> scanning = tools.scanNetwork(std::move(ranges), std::move(settings));
    co_return co_await std::move(scanning);
}

}  // namespace

PrinterSearch networkPrinterSearch(Ref& ref)
{
    // The tools are looked up once and held by plain pointer, so the returned search must not be
    // run after they are gone.
    NetworkTools* tools = &ref.read(networkToolsProvider);
    return [tools](QStringList ranges, std::function<void(const FoundDevice&)> onFound,
                   std::function<void(int, int)> onProgress) {
        return scanForPrinters(*tools, std::move(ranges), std::move(onFound), std::move(onProgress));
    };
}

}  // namespace brelvo
