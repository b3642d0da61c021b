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

    // The /24 ranges worth searching ("10.0.0"), distinct, in order of first appearance: this
    // machine's addresses, then saved printers' (which may carry ":port"), then a typed one.
    static QStringList rangesToSearch(const QStringList& addresses, const QStringList& saved = {},
                                      const QString& typed = {});
    static QStringList hostsIn(const QStringList& prefixes);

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
