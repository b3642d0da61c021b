#pragma once

#include "base/async/cancellation_token.h"
#include "core/sync/sync_event.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

// What a change does outside the database file (a cache in memory, a signal) once the
// transaction that wrote it has committed. May be empty.
using AfterCommit = std::function<void()>;

// What each entity type registers with the change queue.
class SyncRepository {
public:
    virtual ~SyncRepository() = default;

    // Apply a change to the local copy. They run inside the transaction that also appends the
    // change to the log, so they write the local database synchronously and never suspend: a
    // failure or a crash leaves the change applied and queued, or neither. Entity types that
    // only create or update refuse a delete with an exception.
    virtual AfterCommit applyCreate(const QJsonObject& data) = 0;
    virtual AfterCommit applyUpdate(const QJsonObject& data) = 0;
    virtual AfterCommit applyDelete(const QJsonObject& data) = 0;

    // Writes the change to the cloud; returning means it is done with, any failure means it is
    // sent again. Once `cancel` is cancelled (the send ran out of time) the repository takes no
    // further step: requests made through DynamoService::cancellable are aborted. The same
    // change may still arrive twice (an aborted request may have reached the table), so the
    // writes must be conditional such that a repeat is harmless.
    virtual QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) = 0;
};

}  // namespace brelvo
