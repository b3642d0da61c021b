#pragma once

// The change queue's handler of "foodSafetyEntry": a queued change carries only the record's
// identity; the send reads the record from the device store and hands it to the form service.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "core/sync/sync_repository.h"
#include "features/food_safety/model/form_entry.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

class FormEntrySyncRepository : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("foodSafetyEntry");

    explicit FormEntrySyncRepository(ProviderContainer& container) : m_container(container) {}

    // Right after a filed record is stored on the device.
    QCoro::Task<void> queueSubmit(FormEntry entry);
    // After a background media upload failed; a failure to queue is only logged.
    QCoro::Task<void> queueMediaRetry(FormEntry entry);

    // The record is on the device before its change is recorded.
    AfterCommit applyCreate(const QJsonObject&) override { return {}; }
    AfterCommit applyUpdate(const QJsonObject&) override { return {}; }
    AfterCommit applyDelete(const QJsonObject&) override;   // "Food safety entry tickets are create/update only"
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

    // Queues every filed record of the current site that is not synced and has no queued change
    // (of any site, given-up ones too); how many it queued. Drafts are never queued.
    QCoro::Task<int> ticketLeftovers();

    // {"entryId", "siteId", "formName"}, in that order.
    static QJsonObject changeData(const FormEntry& entry);

private:
    QCoro::Task<void> record(FormEntry entry, QString operation);

    ProviderContainer& m_container;
};

inline const Provider<FormEntrySyncRepository> formEntrySyncRepositoryProvider{
    [](Ref& ref) { return std::make_unique<FormEntrySyncRepository>(ref.container()); }};

}  // namespace brelvo
