#pragma once

#include "core/clock.h"
#include "core/di/provider.h"

namespace brelvo {

// The one action that timers and lifecycle events call to send what is waiting.
class SyncWake {
public:
    static constexpr std::chrono::seconds tick{60};

    explicit SyncWake(ProviderContainer& container) : m_container(container) {}

    // Ends a quiet period and kicks the drain; never fails.
    void now();

private:
    ProviderContainer& m_container;
};

inline const Provider<SyncWake> syncWakeProvider{[](Ref& ref) { return SyncWake(ref.container()); }};

// Wakes the sync every minute, skipping the ticks that find the application idle; the timer
// stops with the handle.
[[nodiscard]] TimerHandle startSyncWakeTicks(ProviderContainer& container, Clock& clock);
// Wakes the sync whenever the device comes back online.
[[nodiscard]] ProviderSubscription wakeSyncWhenOnline(ProviderContainer& container);

}  // namespace brelvo
