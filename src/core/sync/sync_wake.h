#pragma once

#include "base/clock.h"
#include "base/di/provider.h"

namespace brelvo {

// The one action that timers and lifecycle events call to send what is waiting.
class SyncWake {
public:
    static constexpr std::chrono::seconds tick{60};

    SyncWake() = default;   // wakes nothing: for tests that only count wakes
    explicit SyncWake(ProviderContainer& container) : m_container(&container) {}
    virtual ~SyncWake() = default;

    // Ends a quiet period and kicks the drain; never fails.
    virtual void now();

private:
    ProviderContainer* m_container = nullptr;
};

inline const Provider<SyncWake> syncWakeProvider{[](Ref& ref) { return std::make_unique<SyncWake>(ref.container()); }};

// Wakes the sync every minute, skipping the ticks that find the application idle; the timer
// stops with the handle.
[[nodiscard]] TimerHandle startSyncWakeTicks(ProviderContainer& container, Clock& clock);

}  // namespace brelvo
