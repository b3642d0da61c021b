/*
 * Finds devices by trying TCP ports on a list of hosts, then asks those that answered for a name.
 * rangesToSearch() turns addresses into range texts, hostsIn() expands these into hosts, and
 * scanHosts() shares the hosts among several scanWorker() coroutines through one ScanRun. A device
 * is reported as soon as it answers, and nameDevice() may report it again once a title or host
 * name is known. The network waits share a pattern: a SharedResult in the coroutine's frame is set
 * by a callback or by a deadline, so a silent host cannot hold up the scan for ever.
 */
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
            bool prefixed = false;
            for (const QNetworkAddressEntry& address : entry.addressEntries()) {
                interface.addresses.append(address.ip());
                // The prefix comes from the first IPv4 entry that has one; Qt gives a negative
                // length when it is unknown, and the search then goes on to the next entry.
                if (!prefixed && address.ip().protocol() == QAbstractSocket::IPv4Protocol
                    && address.prefixLength() >= 0) {
                    interface.prefixLength = address.prefixLength();
                    prefixed = true;
                }
            }
            const QNetworkInterface::InterfaceFlags flags = entry.flags();
            interface.up = flags.testFlag(QNetworkInterface::IsUp);
            interface.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
            interface.pointToPoint = flags.testFlag(QNetworkInterface::IsPointToPoint);
            result.append(interface);
        }
        return result;
    }

    QCoro::Task<std::optional<QString>> reverseLookup(QString address, std::chrono::milliseconds timeout) override
    {
        SharedResult<std::optional<QString>> answer;
        // Declared after `answer` and so destroyed before it: the lookup's callback is bound to
        // this object and cannot run once the frame is being torn down.
        QObject context;
        const int lookup = QHostInfo::lookupHost(address, &context, [&answer, address](const QHostInfo& info) {
            // When an address has no name, Qt hands the address itself back as the host name, so
            // that counts as no answer.
            if (info.error() != QHostInfo::NoError || info.hostName().isEmpty() || info.hostName() == address)
                answer.setValue(std::nullopt);
            else
                answer.setValue(info.hostName());
        });
        const TimerHandle deadline = Clock::system().singleShot(timeout, [&answer] { answer.setValue(std::nullopt); });
        auto name = co_await answer;
        // After a timeout the lookup may still be running; its result is no longer wanted.
        QHostInfo::abortHostLookup(lookup);
        co_return name;
    }
};

// A dotted IPv4 address as its number; none for anything else.
std::optional<quint32> ipv4Of(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint number = part.toUInt(&ok);
        if (!ok || number > 255 || part.isEmpty())
            return std::nullopt;
        value = (value << 8) | number;
    }
    return value;
}

QString dotted(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

bool isPrivate(quint32 address)
{
    return (address >> 24) == 10 || (address >> 20) == ((172u << 4) | 1) || (address >> 16) == ((192u << 8) | 168);
}

bool isLoopbackOrLinkLocal(quint32 address)
{
    return (address >> 24) == 127 || (address >> 16) == ((169u << 8) | 254);
}

// A network as first and last address.
struct Block {
    quint32 first;
    quint32 last;
    bool contains(quint32 address) const { return address >= first && address <= last; }
};

Block blockOf(quint32 address, int prefix)
{
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return {address & mask, (address & mask) | ~mask};
}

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
    // One open port of the three is enough. A port that refused is not in openPorts and does not
    // count.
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
    // titleAt() still uses its reply after `finished` and deletes it itself, so the manager must
    // not.
    m_network.setAutoDeleteReplies(false);
}

QList<NetInterface> NetworkTools::getIPv4Interfaces() const
{
    QList<NetInterface> result;
    for (const NetworkPlatform::Interface& interface : m_platform.interfaces()) {
        // An interface is listed once, with its first IPv4 address, and left out when it has none.
        const auto ipv4 = std::find_if(interface.addresses.cbegin(), interface.addresses.cend(), [](const QHostAddress& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        if (ipv4 != interface.addresses.cend())
            result.append({interface.name, ipv4->toString(), QStringLiteral("IPv4"), interface.prefixLength,
                           interface.up && !interface.loopback && !interface.pointToPoint});
    }
    return result;
}

QStringList NetworkTools::searchNetworks() const
{
    QStringList networks;
    // The "address/prefix" texts made here are a form that rangesToSearch() takes as its
    // `addresses`.
    for (const NetInterface& interface : getIPv4Interfaces())
        if (interface.searchable)
            networks.append(interface.address + QLatin1Char('/') + QString::number(interface.prefixLength));
    return networks;
}

QStringList NetworkTools::rangesToSearch(const QStringList& addresses, const QStringList& saved, const QString& typed)
{
    QStringList ranges;
    QList<Block> covered;
    const auto add = [&ranges](const QString& range) {
        if (!ranges.contains(range))
            ranges.append(range);
    };
    for (const QString& text : addresses) {
        const QString trimmed = text.section(QLatin1Char(':'), 0, 0).trimmed();
        const std::optional<quint32> address = ipv4Of(trimmed.section(QLatin1Char('/'), 0, 0));
        bool prefixOk = true;
        // An address without a prefix is taken as a /24. Anything after a colon, such as a port,
        // was cut off above.
        const int given =
            trimmed.contains(QLatin1Char('/')) ? trimmed.section(QLatin1Char('/'), 1).toInt(&prefixOk) : 24;
        if (!address || !prefixOk || given < 0 || given > 32 || !isPrivate(*address))
            continue;
        // Some routers make 192.168.68.0 to 192.168.71.255 one network: search all four.
        const Block wide = blockOf(*address, 22);
        const bool joined = wide.first == ((192u << 24) | (168u << 16) | (68u << 8));
        const int prefix = joined ? 22 : std::max(given, 22);
        const Block block = blockOf(*address, prefix);
        covered.append(block);
        if (prefix <= 24) {
            // One step per 256 addresses. The second test ends the loop should the sum wrap round
            // past the highest address.
            for (quint32 at = block.first; at <= block.last && at >= block.first; at += 256)
                add(dotted(at).section(QLatin1Char('.'), 0, 2));
        } else {
            add(prefix == 32 ? dotted(block.first) : dotted(block.first) + QLatin1Char('/') + QString::number(prefix));
        }
    }
    QStringList hosts = saved;
    if (!typed.trimmed().isEmpty())
        hosts.append(typed);
    // Unlike the addresses above, these hosts need not be private; just loopback, link-local and
    // unreadable ones are skipped. A host within a covered block gets no entry of its own, as the
    // block stands for it.
    for (const QString& text : hosts) {
        const std::optional<quint32> address = ipv4Of(text.section(QLatin1Char(':'), 0, 0).trimmed());
        if (!address || isLoopbackOrLinkLocal(*address))
            continue;
        const bool inside =
            std::any_of(covered.cbegin(), covered.cend(), [&](const Block& block) { return block.contains(*address); });
        if (!inside)
            add(dotted(*address));
    }
    return ranges;
}

QStringList NetworkTools::hostsIn(const QStringList& ranges)
{
    QStringList hosts;
    for (const QString& range : ranges) {
        const QStringList parts = range.section(QLatin1Char('/'), 0, 0).split(QLatin1Char('.'));
        // Three parts name a whole /24, whose first and last addresses, 0 and 255, are left out.
        if (parts.size() == 3) {
            for (int host = 1; host <= 254; ++host)
                hosts.append(range + QLatin1Char('.') + QString::number(host));
            continue;
        }
        const std::optional<quint32> address = ipv4Of(range.section(QLatin1Char('/'), 0, 0));
        if (!address)
            continue;
        bool ok = true;
        const int prefix = range.contains(QLatin1Char('/')) ? range.section(QLatin1Char('/'), 1).toInt(&ok) : 32;
        // A wider block is skipped whole, not narrowed, so one range never yields more than 1022
        // hosts.
        if (!ok || prefix < 22 || prefix > 32)
            continue;
        const Block block = blockOf(*address, prefix);
        // A network's own address and its broadcast are no host, but a /31 or /32 is all hosts.
        const quint32 first = prefix >= 31 ? block.first : block.first + 1;
        const quint32 last = prefix >= 31 ? block.last : block.last - 1;
        for (quint32 at = first; at <= last && at >= first; ++at)
            hosts.append(dotted(at));
    }
    return hosts;
}

QCoro::Task<QList<FoundDevice>> NetworkTools::scanNetwork(QStringList prefixes, ScanSettings settings)
{
    co_return co_await scanHosts(hostsIn(prefixes), std::move(settings));
}

// The state shared by the workers of one scan. It lives in the frame of scanHosts() and the
// workers hold a reference to it, so they must end before that frame does. Devices are held by
// shared_ptr because nameDevice() fills them in after they were added to `found`.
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
    // With a limit of 0 or less no worker would start and the list would come back empty, hence at
    // least one. A QCoro task runs from its creation, so the workers overlap although they are
    // awaited in turn below.
    for (int i = 0; i < std::max(1, run.settings.concurrent); ++i)
        workers.push_back(scanWorker(run));
    for (auto& worker : workers)
        co_await std::move(worker);
    // This must follow the workers' end: they append to `lookups`, which would upset the iteration
    // and could leave late entries without a wait.
    for (auto& lookup : run.lookups)
        co_await std::move(lookup);

    // Copied after the lookups have ended, so the returned devices carry their titles and host
    // names.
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
        // All ports of a host are tried at the same time, so a silent host costs about one
        // timeout, not one per port.
        for (const quint16 port : run.settings.ports)
            probes.push_back(probe(host, port, run.settings.timeout));
        QList<PortAnswer> answers;
        // Awaited in the order of the ports, whichever answers first, so answers[i] belongs to
        // ports[i]; the loop that fills openPorts relies on this.
        for (auto& answer : probes)
            answers.append(co_await std::move(answer));

        // Counts hosts that are finished, with or without a device, so it reaches the total at the
        // end. It trails `next` while other workers still wait.
        ++run.done;
        if (run.settings.onProgress)
            run.settings.onProgress(run.done, int(run.hosts.size()));
        // With an empty port list this holds too, and no device is found.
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
        // Kept rather than awaited, so the worker goes on to its next host while the names are
        // looked up.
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
        // Other errors, such as an unreachable host, prove no device and count like silence.
        answer.setValue(error == QAbstractSocket::ConnectionRefusedError ? PortAnswer::refused : PortAnswer::none);
    });
    // Covers hosts that drop the connection attempt without any reply.
    const TimerHandle deadline = m_clock.singleShot(timeout, [&answer] { answer.setValue(PortAnswer::none); });
    socket->connectToHost(host, port);
    const PortAnswer result = co_await answer;
    // This is QObject's disconnect: it removes the handlers, which refer to `answer` in this
    // frame, before abort() closes the connection. Deletion waits for the event loop, as a signal
    // of the socket may still be on the stack.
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
    // Without port 80 among the scanned ports no title is ever asked for, even if the device
    // serves a page there.
    if (device->openPorts.contains(webPort))
        title.emplace(titleAt(device->address));
    auto hostName = hostNameOf(device->address);
    if (title)
        device->title = co_await std::move(*title);
    device->hostName = co_await std::move(hostName);
    // With neither name found there is nothing new to tell, and the first report stands.
    if ((device->title || device->hostName) && onFound)
        onFound(*device);
}

QCoro::Task<std::optional<QString>> NetworkTools::hostNameOf(QString address)
{
    try {
        co_return co_await m_platform.reverseLookup(address, 2s);
    } catch (...) {
        // A name is an extra: an exception let through here would reach scanHosts() as it awaits
        // the lookups and cost the caller the whole list.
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
    // The deadline moves with the exchange: 2 seconds until the request is sent, 3 more until the
    // headers come, then 3 for the body. Arriving data does not extend the last one, so a page
    // that trickles in is given up.
    TimerHandle deadline = m_clock.singleShot(2s, [&read] { read.setValue(false); });   // to connect
    QObject::connect(reply, &QNetworkReply::requestSent, [&] {
        deadline = m_clock.singleShot(3s, [&read] { read.setValue(false); });           // to answer
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
        // Once body data has come, a further change of the headers no longer renews the deadline.
        if (chunks == 0)
            deadline = m_clock.singleShot(3s, [&read] { read.setValue(false); });       // to read
    });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        body += reply->readAll();
        // Counts arrivals, not bytes. A long page is cut off here and the title sought in what has
        // come so far.
        if (++chunks >= 20)
            read.setValue(true);
    });
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        body += reply->readAll();
        // `finished` also follows a network error; the body is then often empty, and titleOf()
        // finds nothing in it.
        read.setValue(true);
    });
    const bool complete = co_await read;
    // The handlers refer to locals of this frame and abort() emits `finished`, so they are removed
    // first.
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
    if (!complete)
        co_return std::nullopt;
    co_return titleOf(QString::fromUtf8(body));
}

std::optional<QString> NetworkTools::titleOf(const QString& html)
{
    // [\s\S] lets a title run over several lines, and the lazy match stops at the first closing
    // tag.
    static const QRegularExpression titleTag(QStringLiteral(R"(<title[^>]*>([\s\S]*?)</title>)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const auto match = titleTag.match(html);
    if (!match.hasMatch())
        return std::nullopt;
    const QString title = match.captured(1).replace(whiteSpace, QStringLiteral(" ")).trimmed();
    if (title.isEmpty())
        return std::nullopt;
    // The dots come on top of the limit: a title of 61 characters turns into 63.
    if (title.size() > 60)
        return title.left(60) + QStringLiteral("...");
    return title;
}

}  // namespace brelvo
