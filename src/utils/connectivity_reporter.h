#pragma once

// How a client of the cloud or of our own services tells the shared online state how each call
// went. It is handed to the client by the container (or by start-up), never found in a global.

#include "base/async/cancellation_token.h"

#include <functional>

namespace brelvo {

class ConnectivityReporter {
public:
    // Tells nobody: a client made outside a container.
    ConnectivityReporter() = default;
    // `report` hears true for an answer and false for an outage. `alive` is the life of what it
    // reports to: once that ends (its container went), reports go nowhere, so a call still on
    // its way touches nothing that is gone.
    ConnectivityReporter(std::function<void(bool reached)> report, CancellationToken alive)
        : m_report(std::move(report)), m_alive(std::move(alive))
    {
    }

    void reportSuccess() const { tell(true); }
    void reportFailure() const { tell(false); }

private:
    void tell(bool reached) const
    {
        if (m_report && !m_alive.isCancelled())
            m_report(reached);
    }

    std::function<void(bool)> m_report;
    CancellationToken m_alive;
};

}  // namespace brelvo
