#pragma once

// Clock changes travel over the change queue as entity type "staffTime", always as updates:
// applied at once to the member's device copy, sent to the cloud table later for the site they
// were made at. The device copy is "staff_times_<site>_<staff>" in the main store.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "core/sync/sync_repository.h"
#include "features/settings/model/staff_time.h"

#include <QList>

#include <optional>

namespace brelvo {

class DocumentDatabase;

class StaffTimeSyncRepository : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("staffTime");

    // `database` none means the process's open database, asked at each use.
    explicit StaffTimeSyncRepository(ProviderContainer& container, DocumentDatabase* database = nullptr)
        : m_container(container), m_database(database)
    {
    }

    static QString keyFor(const QString& siteId, const QString& staffId)
    {
        return QStringLiteral("staff_times_") + siteId + QLatin1Char('_') + staffId;
    }

    QCoro::Task<void> record(StaffTime time, QString siteId);
    // Newest first; none when the device holds no copy.
    std::optional<QList<StaffTime>> read(const QString& siteId, const QString& staffId);
    // Replaces the copy with fetched records, then puts the site's unsent changes back over it.
    QCoro::Task<void> cache(QString siteId, QString staffId, QList<StaffTime> records);

    AfterCommit applyCreate(const QJsonObject& data) override { return applyUpdate(data); }
    AfterCommit applyUpdate(const QJsonObject& data) override;
    AfterCommit applyDelete(const QJsonObject& data) override;
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

private:
    DocumentDatabase& database() const;
    void write(const QString& siteId, const QString& staffId, QList<StaffTime> records);

    ProviderContainer& m_container;
    DocumentDatabase* m_database;
};

inline const Provider<StaffTimeSyncRepository> staffTimeSyncRepositoryProvider{
    [](Ref& ref) { return std::make_unique<StaffTimeSyncRepository>(ref.container()); }};

}  // namespace brelvo
