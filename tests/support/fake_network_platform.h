#pragma once

// A machine's interfaces and reverse lookups as a test states them, so nothing a test runs
// reads the network of the machine it runs on.

#include "utils/network_tools.h"

#include <QHash>

#include <stdexcept>

namespace brelvo::test {

class FakeNetworkPlatform : public NetworkPlatform {
public:
    QList<Interface> interfaces() override
    {
        if (unlistable)
            throw std::runtime_error("the interfaces cannot be listed");
        return machine;
    }
    QCoro::Task<std::optional<QString>> reverseLookup(QString address, std::chrono::milliseconds) override
    {
        if (names.contains(address))
            co_return names.value(address);
        co_return std::nullopt;
    }

    QList<Interface> machine;
    QHash<QString, QString> names;
    bool unlistable = false;
};

}  // namespace brelvo::test
