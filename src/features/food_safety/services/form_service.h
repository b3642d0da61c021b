#pragma once

// The form service: the one writer of food-safety records. So far the send of a queued filed
// record, which the change queue calls through the "foodSafetyEntry" handler.

#include "base/async/cancellation_token.h"
#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/food_safety/model/form_entry.h"

#include <QCoro/QCoroTask>

namespace brelvo {

class FormService {
public:
    explicit FormService(ProviderContainer& container);

    // Writes the cloud copy of a filed record (synced, its "syncedAt", no device paths) and drops
    // the shared draft. A failure marks the device copy syncFailed and is passed on. Then, with
    // no media waiting, the device copy goes; with media, they are uploaded and their keys
    // patched in, now when `waitForMedia`, else in the background, queueing a media retry when
    // that fails. The device copy is deleted only while it is still the one this send read, so
    // a change saved meanwhile stays with its own queued change.
    QCoro::Task<void> pushQueuedEntry(FormEntry entry, bool waitForMedia, CancellationToken cancel = {});

    // The record as the cloud keeps it.
    static FormEntry cloudCopy(const FormEntry& entry, const QDateTime& now);

private:
    QCoro::Task<void> uploadMediaAndPatch(FormEntry entry, CancellationToken cancel);
    // Deletes the device copy only when it is still `sent`.
    void dropDeviceCopyIfUnchanged(const FormEntry& sent);

    ProviderContainer& m_container;
    TaskScope m_tasks;
};

std::unique_ptr<FormService> makeFormService(Ref& ref);
inline const Provider<FormService> formServiceProvider{&makeFormService};

}  // namespace brelvo
