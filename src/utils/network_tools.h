#pragma once

#include "base/clock.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brelvo {

struct NetInterface {
    QString name;
    QString address;   // its first IPv4 address, dotted
    QString type;      // "IPv4"
    int prefixLength = 24;   // of that address's network
    bool searchable = true;  // up, and neither loopback nor point-to-point (a VPN's tunnel)
};

// A host that answered the scan: printers are found this way rather than typed in.
struct FoundDevice {
    QString address;
    QList<quint16> openPorts;   // in the order of the probed ports
    std::optional<QString> title;      // of its web page
    std::optional<QString> hostName;   // by reverse lookup

    std::optional<QString> name() const { return title ? title : hostName; }
    bool printer() const;   // 9100, 515 or 631 open
};

enum class PortAnswer { open, refused, none };

// What a scan needs of the machine. The system's own serves the app; tests give a fake, so a scan
// never depends on the network it runs on.
class NetworkPlatform {
public:
    struct Interface {
        QString name;
        QList<QHostAddress> addresses;
        int prefixLength = 24;  // of the first IPv4 address
        bool up = true;
        bool loopback = false;
        bool pointToPoint = false;
    };

    virtual ~NetworkPlatform() = default;
    virtual QList<Interface> interfaces() = 0;
    // The host name registered for `address`, or none; gives up after `timeout`.
    virtual QCoro::Task<std::optional<QString>> reverseLookup(QString address, std::chrono::milliseconds timeout) = 0;

    static NetworkPlatform& system();
};

struct ScanSettings {
    QList<quint16> ports{9100, 515, 631, 80, 443};
    int concurrent = 32;
    std::chrono::milliseconds timeout{1500};
    // Called when a host is found, and again once its name is known.
    std::function<void(const FoundDevice&)> onFound;
    std::function<void(int done, int total)> onProgress;
};

class NetworkTools {
public:
    NetworkTools(NetworkPlatform& platform, Clock& clock);

    QList<NetInterface> getIPv4Interfaces() const;

    // This machine's networks worth searching: "address/prefix" of each searchable interface.
    QStringList searchNetworks() const;

    // What a printer search probes, distinct, in order of first appearance. From this machine's
    // addresses ("10.0.0.5", or "10.0.0.5/22" with its prefix; /24 without): the private ones'
    // networks, clipped to their prefix and never wider than /22, as /24 prefixes ("10.0.0") or a
    // smaller network ("192.168.1.16/28"); 192.168.68 to 192.168.71 all four, for routers that join
    // them. Then each saved printer's address (which may carry ":port") and the typed one that
    // lies outside those, as that single host ("203.0.113.5"): a search never sweeps a network the
    // shop is not on.
    static QStringList rangesToSearch(const QStringList& addresses, const QStringList& saved = {},
                                      const QString& typed = {});
    // Every host of those ranges: 1 to 254 of a /24 prefix, the hosts of a smaller network, or the
    // one address.
    static QStringList hostsIn(const QStringList& ranges);

    QCoro::Task<QList<FoundDevice>> scanNetwork(QStringList prefixes, ScanSettings settings = {});
    // Every host that accepted or refused a connection, sorted by address.
    QCoro::Task<QList<FoundDevice>> scanHosts(QStringList hosts, ScanSettings settings = {});

    static std::optional<QString> titleOf(const QString& html);

    // One connection attempt, closed at once without sending anything. `host` may be a name.
    QCoro::Task<PortAnswer> probe(QString host, quint16 port, std::chrono::milliseconds timeout);

private:
    struct ScanRun;
    QCoro::Task<void> scanWorker(ScanRun& run);
    QCoro::Task<void> nameDevice(std::shared_ptr<FoundDevice> device, std::function<void(const FoundDevice&)> onFound);
    QCoro::Task<std::optional<QString>> titleAt(QString address);
    QCoro::Task<std::optional<QString>> hostNameOf(QString address);

    NetworkPlatform& m_platform;
    Clock& m_clock;
    QNetworkAccessManager m_network;
};

}  // namespace brelvo
