/*
 * Checks how the device finds out whether a printer answers at an address, and which addresses the
 * device itself has. canReach() is tried against real loopback sockets, while the platform's list
 * of interfaces is faked. The last test goes through the provider that answers for a stored
 * address text, on top of the same check.
 */
#include "fake_clock.h"
#include "fake_network_platform.h"
#include "run_task.h"
#include "tcp_listener.h"

#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "features/print/services/printers/print_network_providers.h"
#include "features/print/services/printers/printer_reach.h"
#include "utils/network_tools_provider.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

TEST(CanReach, TrueForAListenerWhichGetsNothingAndFalseForAClosedPort)
{
    test::FakeNetworkPlatform platform;
    NetworkTools tools(platform, Clock::system());
    test::RecordingTcpListener listener;
    EXPECT_TRUE(test::runTask(canReach(tools, QStringLiteral("127.0.0.1"), listener.port())));
    // The listener may count the connection a moment after canReach() has returned, so the count
    // is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return listener.connectionCount() == 1; }));
    EXPECT_TRUE(listener.received().isEmpty());

    EXPECT_FALSE(test::runTask(canReach(tools, QStringLiteral("127.0.0.1"), test::closedLoopbackPort())));
    // A blank host, port 0 and a port above 65535 are turned down without connecting, so the
    // listener's count stays at 1.
    EXPECT_FALSE(test::runTask(canReach(tools, QStringLiteral("  "), listener.port())));
    EXPECT_FALSE(test::runTask(canReach(tools, QStringLiteral("127.0.0.1"), 0)));
    EXPECT_FALSE(test::runTask(canReach(tools, QStringLiteral("127.0.0.1"), 70000)));
    EXPECT_EQ(listener.connectionCount(), 1);
}

TEST(CanReach, GivesUpAfterFourSecondsOnTheToolsClock)
{
    test::FakeNetworkPlatform platform;
    test::FakeClock clock;
    NetworkTools tools(platform, clock);
    // A documentation address: no host answers, and a machine without a route refuses at once.
    QCoro::Task<bool> reaching = canReach(tools, QStringLiteral("192.0.2.1"), 9100);
    // The task is already running when the clock moves, so the advance uses up its whole time
    // limit. Advancing first would leave the limit still to run.
    clock.advance(kCanReachTimeout);
    EXPECT_FALSE(test::runTask(std::move(reaching), 2s));
}

TEST(DeviceAddresses, KeepsEachInterfacesIPv4AddressInOrderWithoutLoopback)
{
    test::FakeNetworkPlatform platform;
    platform.machine = {{"lo", {QHostAddress("127.0.0.1")}},
                        {"wlan0", {QHostAddress("fe80::1"), QHostAddress("192.168.1.20")}},
                        {"tun0", {QHostAddress("fe80::2")}},
                        {"eth1", {QHostAddress("10.0.0.5"), QHostAddress("10.0.0.6")}}};
    NetworkTools tools(platform, Clock::system());
    // wlan0 gives its first IPv4 address after the IPv6 one, tun0 has none and drops out, and eth1
    // gives only the first of its two.
    EXPECT_EQ(deviceAddresses(tools), (QStringList{"192.168.1.20", "10.0.0.5"}));

    platform.machine = {{"lo", {QHostAddress("127.0.0.1")}}};
    EXPECT_TRUE(deviceAddresses(tools).isEmpty());

    // A failure to list the interfaces reaches the caller as an exception, which keeps it apart
    // from the empty list of a device without a network.
    platform.unlistable = true;
    EXPECT_ANY_THROW(deviceAddresses(tools));
}

// The screens watch one entry per stored address; an empty one is false without a connection.
TEST(PrinterFound, AnswersForTheStoredAddressTextOfAListener)
{
    test::FakeNetworkPlatform platform;
    // The platform lives on the stack, so the shared pointer gets a deleter that does nothing.
    ProviderContainer container({networkPlatformProvider.overrideWithValue(
        std::shared_ptr<NetworkPlatform>(&platform, [](NetworkPlatform*) {}))});
    test::RecordingTcpListener listener;
    const QString address = QStringLiteral("127.0.0.1:%1").arg(listener.port());
    EXPECT_TRUE(test::runTask(settledValue(container, printerFoundProvider(address))));
    EXPECT_FALSE(test::runTask(settledValue(container, printerFoundProvider(QString()))));
    EXPECT_FALSE(test::runTask(
        settledValue(container, printerFoundProvider(QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort())))));
    // Still one connection after three questions: neither the empty address nor the closed port
    // reached this listener.
    EXPECT_TRUE(test::waitUntil([&] { return listener.connectionCount() == 1; }));
}
