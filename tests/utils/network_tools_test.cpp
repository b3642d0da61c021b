/*
 * Tests the search for printers on the local network, from choosing address ranges to scanning
 * hosts. Interface addresses with saved and typed ones become ranges, the ranges become single
 * hosts, and a scan probes those hosts and names the ones that answer. The range, host and title
 * steps are static functions checked on plain values. Interface lists and host names come from a
 * fake platform, while the scan test opens real sockets on loopback addresses.
 */
#include "fake_clock.h"
#include "fake_network_platform.h"
#include "loopback_web_page.h"
#include "run_task.h"
#include "utils/network_tools.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace brelvo;

// Every scan here stays on loopback addresses (127.0.0.0/8): nothing else is ever probed.

namespace {

using test::FakeNetworkPlatform;

// The first three lists are the arguments of rangesToSearch. A result is either three parts,
// meaning that whole /24, a small network with its prefix, or a full address probed alone.
struct RangesCase {
    const char* name;
    QStringList addresses;
    QStringList saved;
    QString typed;
    QStringList ranges;
};
class RangesToSearch : public ::testing::TestWithParam<RangesCase> {};

TEST_P(RangesToSearch, StayOnTheShopsOwnNetworksInOrderOfFirstAppearance)
{
    EXPECT_EQ(NetworkTools::rangesToSearch(GetParam().addresses, GetParam().saved, GetParam().typed), GetParam().ranges);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangesToSearch,
    ::testing::Values(
        // A saved or typed address off this machine's networks is probed alone, never its network.
        RangesCase{"MachineSavedAndTyped",
                   {"10.0.0.5/24", "127.0.0.1/8"},
                   {"10.0.0.40:9100"},
                   "192.168.70.3",
                   {"10.0.0", "192.168.70.3"}},
        RangesCase{"TwoPartsOrALetterAddNothing", {"10.1"}, {"10.0.x.4"}, "192.168", {}},
        RangesCase{
            "LinkLocalAndBlankSkipped", {"169.254.3.4", "172.16.5.9"}, {" 172.16.5.200 : 515"}, "   ", {"172.16.5"}},
        RangesCase{
            "ThirdPartOutsideTheWideRange", {"192.168.67.2", "192.168.72.9"}, {}, "", {"192.168.67", "192.168.72"}},
        RangesCase{"TheRoutersJoinedFourStay",
                   {"192.168.69.4/24"},
                   {},
                   "",
                   {"192.168.68", "192.168.69", "192.168.70", "192.168.71"}},
        RangesCase{"AWideNetworkOverTheJoinedFourIsTheFour",
                   {"192.168.69.4/16"},
                   {"192.168.1.9"},
                   "",
                   {"192.168.68", "192.168.69", "192.168.70", "192.168.71", "192.168.1.9"}},
        RangesCase{
            "AWideNetworkIsClippedToA22", {"10.20.30.40/8"}, {}, "", {"10.20.28", "10.20.29", "10.20.30", "10.20.31"}},
        RangesCase{"ASmallNetworkStaysSmall",
                   {"192.168.1.20/28"},
                   {"192.168.1.25:9100", "192.168.1.99"},
                   "",
                   {"192.168.1.16/28", "192.168.1.99"}},
        RangesCase{"APublicAddressIsNoNetworkToSweep",
                   {"203.0.113.7/24"},
                   {"203.0.113.9:9100"},
                   "8.8.8.8",
                   {"203.0.113.9", "8.8.8.8"}},
        RangesCase{"LoopbackPrintersAreNotSearched", {"10.0.0.5"}, {"127.0.0.1:9100"}, "", {"10.0.0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only an interface that is up and is neither loopback nor a point-to-point tunnel (a VPN) is a
// network of the shop's; its own prefix bounds the search.
TEST(NetworkTools, TheSearchedNetworksAreThoseOfUpLocalInterfaces)
{
    FakeNetworkPlatform platform;
    // One interface for each reason to be left out: tunnel, loopback and down. Only eth0 leaves
    // those flags at their defaults.
    platform.machine = {
        {.name = "eth0", .addresses = {QHostAddress("192.168.1.20")}, .prefixLength = 28},
        {.name = "tun0", .addresses = {QHostAddress("10.8.0.2")}, .prefixLength = 24, .pointToPoint = true},
        {.name = "lo", .addresses = {QHostAddress("127.0.0.1")}, .prefixLength = 8, .loopback = true},
        {.name = "eth1", .addresses = {QHostAddress("10.1.1.5")}, .prefixLength = 24, .up = false},
    };
    test::FakeClock clock;
    const NetworkTools tools(platform, clock);
    EXPECT_EQ(tools.searchNetworks(), QStringList{"192.168.1.20/28"});
    const QStringList ranges = NetworkTools::rangesToSearch(tools.searchNetworks(), {"10.8.0.7:9100"});
    EXPECT_EQ(ranges, (QStringList{"192.168.1.16/28", "10.8.0.7"}));
    const QStringList hosts = NetworkTools::hostsIn(ranges);
    // The /28 has 16 addresses; without .16 (network) and .31 (broadcast) 14 remain, .17 to .30,
    // and the single address makes 15.
    ASSERT_EQ(hosts.size(), 15);
    EXPECT_EQ(hosts.first(), "192.168.1.17");
    EXPECT_EQ(hosts[13], "192.168.1.30");
    EXPECT_EQ(hosts.last(), "10.8.0.7");
}

TEST(NetworkTools, HostsOfEachPrefixRunFrom1To254)
{
    const QStringList hosts = NetworkTools::hostsIn({"10.0.0", "10.0.1"});
    // Two prefixes of 254 hosts each; .0 and .255 are left out, so index 253 ends the first prefix
    // and 254 starts the second.
    ASSERT_EQ(hosts.size(), 508);
    EXPECT_EQ(hosts.first(), "10.0.0.1");
    EXPECT_EQ(hosts[253], "10.0.0.254");
    EXPECT_EQ(hosts[254], "10.0.1.1");
}

TEST(NetworkTools, InterfacesAreNamedByTheirFirstIPv4Address)
{
    FakeNetworkPlatform platform;
    // The IPv6 address comes first on eth0 to show that it is passed over, and an interface with
    // no IPv4 address is not listed at all.
    platform.machine = {{"eth0", {QHostAddress("fe80::1"), QHostAddress("10.0.0.5"), QHostAddress("10.0.0.6")}},
                        {"v6only", {QHostAddress("fe80::2")}}};
    test::FakeClock clock;
    const QList<NetInterface> interfaces = NetworkTools(platform, clock).getIPv4Interfaces();
    ASSERT_EQ(interfaces.size(), 1);
    EXPECT_EQ(interfaces[0].name, "eth0");
    EXPECT_EQ(interfaces[0].address, "10.0.0.5");
    EXPECT_EQ(interfaces[0].type, "IPv4");
}

// An empty title means that the page has none worth showing, which covers a blank title element as
// well as a missing one.
struct TitleCase {
    const char* name;
    QString html;
    std::optional<QString> title;
};
class TitleOf : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleOf, ReadsTheFirstTitleTidied)
{
    EXPECT_EQ(NetworkTools::titleOf(GetParam().html), GetParam().title);
}

// Runs of spaces, tabs and line breaks shrink to one space. The limit of 60 counts the text
// without the dots: 80 characters become 60 plus "...", and exactly 60 stay untouched.
INSTANTIATE_TEST_SUITE_P(Cases, TitleOf, ::testing::Values(
    TitleCase{"Plain", "<html><title>Kitchen</title><title>Second</title>", QString("Kitchen")},
    TitleCase{"AnyCaseWithAttributes", "<TITLE lang=\"en\">\n  Receipt \t Printer\n</Title>", QString("Receipt Printer")},
    TitleCase{"Empty", "<title>   </title>", std::nullopt},
    TitleCase{"Missing", "<h1>Hello</h1>", std::nullopt},
    TitleCase{"LongIsCut", "<title>" + QString(80, 'x') + "</title>", QString(60, 'x') + "..."},
    TitleCase{"SixtyIsKept", "<title>" + QString(60, 'y') + "</title>", QString(60, 'y')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanHosts, FindsListenersAndRefusingHostsAndNamesThem)
{
    const QHostAddress printerAddress("127.0.0.23");
    QTcpServer rawPrinter;
    ASSERT_TRUE(rawPrinter.listen(printerAddress, 9100)) << rawPrinter.errorString().toStdString();
    test::LoopbackWebPage page(printerAddress, 80, "<html><head><title>Receipt Printer TM-30</title></head></html>");
    ASSERT_TRUE(page.listening()) << "port 80 on 127.0.0.23 is taken or not allowed";

    FakeNetworkPlatform platform;
    platform.names = {{"127.0.0.23", "printer-23.local"}};
    test::FakeClock clock;
    NetworkTools tools(platform, clock);

    QList<FoundDevice> reports;
    QList<std::pair<int, int>> progress;
    ScanSettings settings;
    settings.ports = {9100, 515, 80};
    settings.concurrent = 2;
    // Both callbacks capture local lists by reference; those lists outlive the scan because
    // runTask returns only with its result.
    settings.onFound = [&](const FoundDevice& device) { reports << device; };
    settings.onProgress = [&](int done, int total) { progress << std::pair(done, total); };
    // Text order would put .100 first.
    const QList<FoundDevice> found =
        test::runTask(tools.scanHosts({"127.0.0.100", "127.0.0.24", "127.0.0.23"}, settings));

    // The hosts were passed in reverse, so this order shows a sort by numeric address.
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].address, "127.0.0.23");
    EXPECT_EQ(found[1].address, "127.0.0.24");
    EXPECT_EQ(found[2].address, "127.0.0.100");

    // Open ports keep the order of the settings, not numeric order; 515 is absent because nothing
    // listens there.
    EXPECT_EQ(found[0].openPorts, (QList<quint16>{9100, 80}));
    EXPECT_TRUE(found[0].printer());
    EXPECT_EQ(found[0].title, "Receipt Printer TM-30");
    EXPECT_EQ(found[0].hostName, "printer-23.local");
    // The page title wins over the host name when both are known.
    EXPECT_EQ(found[0].name(), "Receipt Printer TM-30");

    // Refusing every port still proves a host is there.
    EXPECT_TRUE(found[1].openPorts.isEmpty());
    EXPECT_FALSE(found[1].printer());
    EXPECT_EQ(found[1].name(), std::nullopt);

    // The printer is reported at once, then again with its name; the nameless hosts once.
    QList<FoundDevice> printerReports;
    for (const FoundDevice& device : reports)
        if (device.address == "127.0.0.23")
            printerReports << device;
    ASSERT_EQ(printerReports.size(), 2);
    EXPECT_EQ(printerReports[0].title, std::nullopt);
    EXPECT_EQ(printerReports[1].title, "Receipt Printer TM-30");
    // Two reports for the printer and one for each of the two refusing hosts.
    EXPECT_EQ(reports.size(), 4);

    // Progress is reported once per host, not per port.
    ASSERT_EQ(progress.size(), 3);
    EXPECT_EQ(progress.last(), std::pair(3, 3));
}

}  // namespace
