#pragma once

// The light probe of the cloud: one small read of the data table proves the network works.

#include "base/di/provider.h"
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
    using ClientFactory = std::function<std::shared_ptr<DynamoClient>(std::chrono::milliseconds timeout)>;

    static constexpr std::chrono::seconds timeout{15};

    // `clients` makes the client of one probe; `signedIn` says whether a session is held.
    ConnectivityProbe(ClientFactory clients, std::function<QString()> tableName, std::function<bool()> signedIn);
    virtual ~ConnectivityProbe() = default;

    // True for online. No site or no session answers true without any traffic; a failure
    // answers false only when it looks like an outage, since any reply of the service proves
    // the network works. Never throws.
    virtual QCoro::Task<bool> probe(std::optional<QString> siteId) const;

protected:
    // For probes that answer by themselves.
    ConnectivityProbe() = default;

private:
    ClientFactory m_clients;
    std::function<QString()> m_tableName;
    std::function<bool()> m_signedIn;
};

// The probe of the application: the cloud table of the bound credential provider's session,
// reported to the container's online state.
ConnectivityProbe appConnectivityProbe(Ref& ref);

inline const Provider<ConnectivityProbe> connectivityProbeProvider{[](Ref& ref) { return appConnectivityProbe(ref); }};

}  // namespace brelvo
