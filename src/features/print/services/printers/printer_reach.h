#pragma once

// Whether a printer answers on the network, and this device's own addresses: what the printer
// setup screens, the till's print actions and the register test ask of the network.

#include "utils/network_tools.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>

namespace brelvo {

inline constexpr std::chrono::seconds kCanReachTimeout{4};

// True when a TCP connection opens within four seconds on the tools' clock; it is closed at
// once, nothing is sent. An empty host, a bad port or any failure is false.
QCoro::Task<bool> canReach(NetworkTools& tools, QString host, int port);

// This device's IPv4 addresses in interface order, loopback left out; throws when the
// interfaces cannot be listed.
QStringList deviceAddresses(const NetworkTools& tools);

}  // namespace brelvo
