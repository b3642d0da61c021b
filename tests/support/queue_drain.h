#pragma once

// Sends everything a device's change queue holds with the network back, waking the queue now and
// then: a send that was still finding the network gone when first woken starts a quiet period
// that only a wake ends. Fails the test, naming the first change's error, when changes are left.

#include "run_task.h"
#include "tcp_relay.h"

#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace brelvo::test {

inline void drainQueue(TcpRelay& relay, SyncCoordinator& coordinator, LocalEventLog& log,
                       std::chrono::milliseconds within)
{
    relay.restore();
    QElapsedTimer sinceWake;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!sinceWake.isValid() || sinceWake.elapsed() > 200) {
                coordinator.wake();
                sinceWake.start();
            }
            return log.getPendingCount() == 0;
        },
        within))
        << log.getPendingCount() << " changes left, the first failing with: "
        << log.getPending().value(0).lastError.value_or(QStringLiteral("nothing")).toStdString();
}

}  // namespace brelvo::test
