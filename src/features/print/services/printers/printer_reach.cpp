/*
 * Answers two network questions on top of the network tools, turning a failed reach test into a
 * plain false but letting address listing errors through.
 */
#include "features/print/services/printers/printer_reach.h"

namespace brelvo {

QCoro::Task<bool> canReach(NetworkTools& tools, QString host, int port)
{
    const QString trimmed = host.trimmed();
    // Checked before the port is narrowed to 16 bits, where 65537 would wrap to 1.
    if (trimmed.isEmpty() || port < 1 || port > 65535)
        co_return false;
    try {
        QCoro::Task<PortAnswer> probing = tools.probe(trimmed, static_cast<quint16>(port), kCanReachTimeout);
        const PortAnswer answer = co_await std::move(probing);
        co_return answer == PortAnswer::open;
    } catch (...) {
        co_return false;
    }
}

QStringList deviceAddresses(const NetworkTools& tools)
{
    QStringList addresses;
    // The prefix covers the whole loopback block, not just 127.0.0.1.
    for (const NetInterface& interface : tools.getIPv4Interfaces())
        if (!interface.address.startsWith(QLatin1String("127.")))
            addresses.append(interface.address);
    return addresses;
}

}  // namespace brelvo
