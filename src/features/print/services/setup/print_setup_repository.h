#pragma once

// The one writer of the print setup: saves go through the change queue, and a refresh merges
// the cloud copy into the device's without losing changes still on their way.

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "features/print/model/print_setup.h"

#include <QCoro/QCoroTask>

namespace brelvo {

class PrintSetupRepository {
public:
    explicit PrintSetupRepository(ProviderContainer& container);

    // Complete once the change is applied and queued, not when it reaches the cloud.
    QCoro::Task<void> savePrinter(PrinterDevice printer, bool creating = false);
    QCoro::Task<void> saveJob(PrintJob job, bool creating = false);

    // The first move of the site's older printer list into stored records; nothing once the
    // site has any. A site without printers gets the one receipt job "receipts".
    QCoro::Task<void> moveOver();
    // The same from `site`'s list, for a writer that already holds the site.
    QCoro::Task<void> moveOver(Site site);

    // At most one at a time: a refresh asked for while one runs is dropped. Never fails.
    QCoro::Task<void> refresh();
    // Starts a refresh without waiting for it.
    void startRefresh();
    bool refreshing() const { return m_refreshing; }

private:
    bool hasQueuedChange(const QString& siteId);

    ProviderContainer& m_container;
    bool m_refreshing = false;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
