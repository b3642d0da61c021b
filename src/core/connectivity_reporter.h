#pragma once

// How a client of the cloud or of our own services tells the shared online state how each call
// went. It is handed to the client by the container (or by start-up), never found in a global.

#include "core/async/cancellation_token.h"

namespace brelvo {

class ConnectivityNotifier;

class ConnectivityReporter {
public:
    // Tells nobody: a client made outside a container.
    ConnectivityReporter() = default;
    // `alive` is the notifier's run: once it ends (the container went), reports go nowhere, so a
    // call still on its way never touches a notifier that is gone.
    ConnectivityReporter(ConnectivityNotifier& notifier, CancellationToken alive)
        : m_notifier(&notifier), m_alive(std::move(alive))
    {
    }

    void reportSuccess() const;
    void reportFailure() const;

private:
    ConnectivityNotifier* target() const { return m_alive.isCancelled() ? nullptr : m_notifier; }

    ConnectivityNotifier* m_notifier = nullptr;
    CancellationToken m_alive;
};

}  // namespace brelvo
