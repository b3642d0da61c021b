#pragma once

// Start-up's timing of the connectivity probe: one timer at most, the delay from the shared
// connectivity state, no probe while the application is paused, hidden or idle.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_container.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <vector>

namespace brelvo {

class AppLifecycle;

class ProbeLoop {
public:
    ProbeLoop(ProviderContainer& container, AppLifecycle& lifecycle);
    ~ProbeLoop();

    // A probe now and the first schedule; then a fresh schedule on every return to the
    // foreground, at the end of every idle spell and as soon as the device goes offline.
    void start();
    // Cancels the pending timer and sets the next one.
    void schedule();

    bool hasPendingTimer() const { return m_timer.isActive(); }

private:
    QCoro::Task<void> tick();
    void backInUse();

    ProviderContainer& m_container;
    AppLifecycle& m_lifecycle;
    Clock& m_clock;
    TimerHandle m_timer;
    std::vector<ProviderSubscription> m_subscriptions;
    QMetaObject::Connection m_resumed;
    // Last, so it goes first: a tick still probing when the loop goes must not touch it.
    TaskScope m_tasks;
};

}  // namespace brelvo
