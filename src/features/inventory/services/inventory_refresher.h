#pragma once

// Keeps the current shop's inventory fresh: its stock items, its stock summaries mirror and its
// suppliers, one after another, then the upload of pending supplier documents. At once for each
// site that becomes current, on every refresh request and every 300 seconds, each time only
// while the application is active. It owns no data.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace brelvo {

class ProviderContainer;

class InventoryRefresher {
public:
    static constexpr std::chrono::seconds period{300};

    explicit InventoryRefresher(ProviderContainer& container);

    // Starts a refresh unless the application is inactive or no site is current.
    void refreshIfActive();

private:
    QCoro::Task<void> refresh();

    ProviderContainer& m_container;
    TimerHandle m_timer;
    TaskScope m_tasks;   // last
};

// Start-up reads it once, which starts it; the timer stops when the container goes.
extern const Provider<InventoryRefresher> inventoryRefresherProvider;

}  // namespace brelvo
