#pragma once

// The light probe of the cloud: one small read of the data table proves the network works.

#include "core/di/provider.h"
#include "utils/dynamo_client.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class ConnectivityProbe {
public:
    using ClientFactory = std::function<std::shared_ptr<DynamoClient>(QString region, std::chrono::milliseconds timeout)>;

    static constexpr std::chrono::seconds timeout{15};

    // Empty arguments: the cloud table of the signed-in session, from the settings map and the
    // registered credential provider.
    explicit ConnectivityProbe(ClientFactory clients = {}, std::function<QString()> tableName = {},
                               std::function<bool()> signedIn = {});
    virtual ~ConnectivityProbe() = default;

    // True for online. No site or no session answers true without any traffic; a failure
    // answers false only when it looks like an outage, since any reply of the service proves
    // the network works. Never throws.
    virtual QCoro::Task<bool> probe(std::optional<QString> siteId) const;

private:
    ClientFactory m_clients;
    std::function<QString()> m_tableName;
    std::function<bool()> m_signedIn;
};

inline const Provider<ConnectivityProbe> connectivityProbeProvider{[](Ref&) { return ConnectivityProbe(); }};

}  // namespace brelvo
