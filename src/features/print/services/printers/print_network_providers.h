#pragma once

// The network as the printer setup screens watch it: whether a printer's address answers, this
// device's own addresses, and the search for printers on the local network.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "utils/network_tools.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

class Ref;

QCoro::Task<bool> printerFound(Ref& ref, const QString& address);
QCoro::Task<QStringList> deviceAddressesNow(Ref& ref);

// Keyed by the address as stored: tested once per entry while watched; refresh the entry to test
// again.
inline const FutureProviderFamily<bool, QString> printerFoundProvider{AutoDispose, &printerFound};
// This device's IPv4 addresses, loopback left out.
inline const FutureProvider<QStringList> deviceAddressesProvider{AutoDispose, &deviceAddressesNow};

// The ranges to search, an action per device found (and again once named), an action with the
// addresses checked and to check; every device found, in address order.
using PrinterSearch =
    std::function<QCoro::Task<QList<FoundDevice>>(QStringList ranges, std::function<void(const FoundDevice&)> onFound,
                                                  std::function<void(int, int)> onProgress)>;

PrinterSearch networkPrinterSearch(Ref& ref);
// The network scan with its defaults; tests give another.
inline const Provider<PrinterSearch> printerSearchProvider{&networkPrinterSearch};

}  // namespace brelvo
