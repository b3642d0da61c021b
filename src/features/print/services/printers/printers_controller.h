#pragma once

// Behind the older printers page: the search of the local network for printers on one port, the
// ESC/POS test page on an address, and the order the site's older printer list is shown in.

#include "base/di/provider.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class EscPosPrinter;
class ProviderContainer;

class PrintersController {
public:
    explicit PrintersController(ProviderContainer& container) : m_container(container) {}

    // Nothing fills it; screens listen to keep the controller alive.
    const QStringList& state() const { return m_state; }

    // By name, in character-code order (capitals first).
    static void sortForDisplay(QList<Printer>& printers);

    // "host:port" of every device on this machine's networks (and `typed`'s) where `port` answered,
    // in address order.
    QCoro::Task<QStringList> scanForPrinters(std::optional<QString> typed, int port = 9100);

    // "Success" or the connection's reason. Throws FormatException for a port that is no number.
    QCoro::Task<QString> testPrinter(QString address);

    static void writeTestPage(EscPosPrinter& printer);

private:
    ProviderContainer& m_container;
    QStringList m_state;
};

inline const Provider<PrintersController> printersControllerProvider{
    AutoDispose, [](Ref& ref) { return std::make_unique<PrintersController>(ref.container()); }};

}  // namespace brelvo
