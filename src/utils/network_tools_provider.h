#pragma once

#include "base/clock_provider.h"
#include "base/di/provider.h"
#include "utils/network_tools.h"

#include <memory>

namespace brelvo {

// The machine's interfaces and name lookups; tests put a fake one in, so nothing they run
// depends on the network of the machine they run on.
inline const Provider<NetworkPlatform> networkPlatformProvider{
    [](Ref&) { return std::shared_ptr<NetworkPlatform>(&NetworkPlatform::system(), [](NetworkPlatform*) {}); }};

inline const Provider<NetworkTools> networkToolsProvider{[](Ref& ref) {
    return std::make_unique<NetworkTools>(ref.read(networkPlatformProvider), ref.read(clockProvider));
}};

}  // namespace brelvo
