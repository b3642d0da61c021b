#pragma once

// A throttled trigger that tells every data refresher to refetch from the cloud.

#include "base/clock_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

namespace brelvo {

// Refreshers watch this counter and refetch whenever it changes.
class RefreshRequestCounter : public Notifier<int> {
public:
    void bump() { setState(state() + 1); }

protected:
    int build(Ref&) override { return 0; }
};

inline const NotifierProvider<RefreshRequestCounter> refreshRequestProvider;

class RefreshRequests {
public:
    static constexpr std::chrono::seconds minimumGap{60};

    RefreshRequests(std::function<void()> bump, const Clock& clock) : m_bump(std::move(bump)), m_clock(clock) {}

    // Accepted (and the counter bumped) when forced or when the last accepted request is at
    // least a minute old.
    bool request(bool force = false);

private:
    std::function<void()> m_bump;
    const Clock& m_clock;
    std::optional<QDateTime> m_lastAccepted;
};

inline const Provider<RefreshRequests> refreshRequestsProvider{[](Ref& ref) {
    ProviderContainer& container = ref.container();
    return std::make_unique<RefreshRequests>([&container] { container.read(refreshRequestProvider.notifier()).bump(); },
                                             ref.read(clockProvider));
}};

}  // namespace brelvo
