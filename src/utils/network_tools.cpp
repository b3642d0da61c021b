#include "network_tools.h"

#include "base/async/shared_result.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>

#include <algorithm>

namespace brelvo {

using namespace std::chrono_literals;

namespace {

constexpr quint16 webPort = 80;

class SystemNetworkPlatform : public NetworkPlatform {
public:
    QList<Interface> interfaces() override
    {
        QList<Interface> result;
        for (const QNetworkInterface& entry : QNetworkInterface::allInterfaces()) {
            Interface interface{entry.humanReadableName(), {}};
            for (const QNetworkAddressEntry& address : entry.addressEntries())
                interface.addresses.append(address.ip());
            result.append(interface);
        }
        return result;
    }

    QCoro::Task<std::optional<QString>> reverseLookup(QString address, std::chrono::milliseconds timeout) override
    {
        SharedResult<std::optional<QString>> answer;
        QObject context;
        const int lookup = QHostInfo::lookupHost(address, &context, [&answer, address](const QHostInfo& info) {
            if (info.error() != QHostInfo::NoError || info.hostName().isEmpty() || info.hostName() == address)
                answer.setValue(std::nullopt);
            else
                answer.setValue(info.hostName());
        });
        const TimerHandle deadline = Clock::system().singleShot(timeout, [&answer] { answer.setValue(std::nullopt); });
        auto name = co_await answer;
        QHostInfo::abortHostLookup(lookup);
        co_return name;
    }
};

// Numeric order of dotted addresses: 10.0.0.9 before 10.0.0.10.
QList<int> addressKey(const QString& address)
{
    QList<int> key;
    for (const QString& part : address.split(QLatin1Char('.')))
        key.append(part.toInt());
    return key;
}

}  // namespace

bool FoundDevice::printer() const
{
    return std::any_of(openPorts.cbegin(), openPorts.cend(),
                       [](quint16 port) { return port == 9100 || port == 515 || port == 631; });
}

NetworkPlatform& NetworkPlatform::system()
{
    static SystemNetworkPlatform platform;
    return platform;
}

NetworkTools::NetworkTools(NetworkPlatform& platform, Clock& clock) : m_platform(platform), m_clock(clock)
{
    // Printers sit on the shop's own network: never reach them through a proxy.
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_network.setAutoDeleteReplies(false);
}

QList<NetInterface> NetworkTools::getIPv4Interfaces() const
{
    QList<NetInterface> result;
    for (const NetworkPlatform::Interface& interface : m_platform.interfaces()) {
        const auto ipv4 = std::find_if(interface.addresses.cbegin(), interface.addresses.cend(), [](const QHostAddress& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        if (ipv4 != interface.addresses.cend())
            result.append({interface.name, ipv4->toString(), QStringLiteral("IPv4")});
    }
    return result;
}

QStringList NetworkTools::rangesToSearch(const QStringList& addresses, const QStringList& saved, const QString& typed)
{
    QStringList all = addresses + saved;
    if (!typed.trimmed().isEmpty())
        all.append(typed);

    QStringList prefixes;
    const auto add = [&prefixes](const QString& prefix) {
        if (!prefixes.contains(prefix))
            prefixes.append(prefix);
    };
    for (const QString& text : all) {
        const QStringList parts = text.section(QLatin1Char(':'), 0, 0).trimmed().split(QLatin1Char('.'));
        if (parts.size() < 3)
            continue;
        int numbers[3] = {};
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i)
            numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            continue;
        if (numbers[0] == 127 || (numbers[0] == 169 && numbers[1] == 254))
            continue;
        // Some routers make 192.168.68.0 to 192.168.71.255 one network: search all four.
        if (numbers[0] == 192 && numbers[1] == 168 && numbers[2] >= 68 && numbers[2] <= 71) {
            for (int third = 68; third <= 71; ++third)
                add(QStringLiteral("192.168.%1").arg(third));
            continue;
        }
        add(parts.mid(0, 3).join(QLatin1Char('.')));
    }
    return prefixes;
}

QStringList NetworkTools::hostsIn(const QStringList& prefixes)
{
    QStringList hosts;
    for (const QString& prefix : prefixes)
        for (int host = 1; host <= 254; ++host)
            hosts.append(prefix + QLatin1Char('.') + QString::number(host));
    return hosts;
}

QCoro::Task<QList<FoundDevice>> NetworkTools::scanNetwork(QStringList prefixes, ScanSettings settings)
{
    co_return co_await scanHosts(hostsIn(prefixes), std::move(settings));
}

struct NetworkTools::ScanRun {
    QStringList hosts;
    ScanSettings settings;
    qsizetype next = 0;
    int done = 0;
    QList<std::shared_ptr<FoundDevice>> found;
    std::vector<QCoro::Task<void>> lookups;
};

QCoro::Task<QList<FoundDevice>> NetworkTools::scanHosts(QStringList hosts, ScanSettings settings)
{
    ScanRun run;
    run.hosts = std::move(hosts);
    run.settings = std::move(settings);
    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < std::max(1, run.settings.concurrent); ++i)
        workers.push_back(scanWorker(run));
    for (auto& worker : workers)
        co_await std::move(worker);
    for (auto& lookup : run.lookups)
        co_await std::move(lookup);

    QList<FoundDevice> devices;
    for (const auto& device : run.found)
        devices.append(*device);
    std::sort(devices.begin(), devices.end(),
              [](const FoundDevice& a, const FoundDevice& b) { return addressKey(a.address) < addressKey(b.address); });
    co_return devices;
}

QCoro::Task<void> NetworkTools::scanWorker(ScanRun& run)
{
    // Taking the next host and moving the cursor happen with no wait between: no host twice.
    while (run.next < run.hosts.size()) {
        const QString host = run.hosts[run.next++];
        std::vector<QCoro::Task<PortAnswer>> probes;
        for (const quint16 port : run.settings.ports)
            probes.push_back(probe(host, port, run.settings.timeout));
        QList<PortAnswer> answers;
        for (auto& answer : probes)
            answers.append(co_await std::move(answer));

        ++run.done;
        if (run.settings.onProgress)
            run.settings.onProgress(run.done, int(run.hosts.size()));
        if (std::all_of(answers.cbegin(), answers.cend(), [](PortAnswer a) { return a == PortAnswer::none; }))
            continue;

        // A refusal proves a host is there too, so it is listed even with no open port.
        auto device = std::make_shared<FoundDevice>();
        device->address = host;
        for (qsizetype i = 0; i < answers.size(); ++i)
            if (answers[i] == PortAnswer::open)
                device->openPorts.append(run.settings.ports[i]);
        run.found.append(device);
        if (run.settings.onFound)
            run.settings.onFound(*device);
        run.lookups.push_back(nameDevice(device, run.settings.onFound));
    }
}

QCoro::Task<PortAnswer> NetworkTools::probe(QString host, quint16 port, std::chrono::milliseconds timeout)
{
    auto* socket = new QTcpSocket;
    socket->setProxy(QNetworkProxy::NoProxy);
    SharedResult<PortAnswer> answer;
    QObject::connect(socket, &QTcpSocket::connected, [&answer] { answer.setValue(PortAnswer::open); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, [&answer](QAbstractSocket::SocketError error) {
        answer.setValue(error == QAbstractSocket::ConnectionRefusedError ? PortAnswer::refused : PortAnswer::none);
    });
    const TimerHandle deadline = m_clock.singleShot(timeout, [&answer] { answer.setValue(PortAnswer::none); });
    socket->connectToHost(host, port);
    const PortAnswer result = co_await answer;
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    co_return result;
}

QCoro::Task<void> NetworkTools::nameDevice(std::shared_ptr<FoundDevice> device,
                                           std::function<void(const FoundDevice&)> onFound)
{
    // Both lookups run at once; neither holds up the scan.
    std::optional<QCoro::Task<std::optional<QString>>> title;
    if (device->openPorts.contains(webPort))
        title.emplace(titleAt(device->address));
    auto hostName = hostNameOf(device->address);
    if (title)
        device->title = co_await std::move(*title);
    device->hostName = co_await std::move(hostName);
    if ((device->title || device->hostName) && onFound)
        onFound(*device);
}

QCoro::Task<std::optional<QString>> NetworkTools::hostNameOf(QString address)
{
    try {
        co_return co_await m_platform.reverseLookup(address, 2s);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> NetworkTools::titleAt(QString address)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://") + address + QStringLiteral("/")));
    // A printer's page may move within itself; it never sends the scan to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);

    SharedResult<bool> read;   // true: the body read is complete enough to look for a title
    QByteArray body;
    int chunks = 0;
    TimerHandle deadline = m_clock.singleShot(2s, [&read] { read.setValue(false); });   // to connect
    QObject::connect(reply, &QNetworkReply::requestSent, [&] {
        deadline = m_clock.singleShot(3s, [&read] { read.setValue(false); });           // to answer
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
        if (chunks == 0)
            deadline = m_clock.singleShot(3s, [&read] { read.setValue(false); });       // to read
    });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        body += reply->readAll();
        if (++chunks >= 20)
            read.setValue(true);
    });
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        body += reply->readAll();
        read.setValue(true);
    });
    const bool complete = co_await read;
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
    if (!complete)
        co_return std::nullopt;
    co_return titleOf(QString::fromUtf8(body));
}

std::optional<QString> NetworkTools::titleOf(const QString& html)
{
    static const QRegularExpression titleTag(QStringLiteral(R"(<title[^>]*>([\s\S]*?)</title>)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const auto match = titleTag.match(html);
    if (!match.hasMatch())
        return std::nullopt;
    const QString title = match.captured(1).replace(whiteSpace, QStringLiteral(" ")).trimmed();
    if (title.isEmpty())
        return std::nullopt;
    if (title.size() > 60)
        return title.left(60) + QStringLiteral("...");
    return title;
}

}  // namespace brelvo
