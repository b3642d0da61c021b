#pragma once

// The operator's heavy work on one whole site: a backup of its records to object storage as
// one JSON document, a reset (its sales and time records deleted, its set-up kept) and a
// complete deletion (every record of the site's partition and of its staff members' partitions,
// its share of the account's products, the site item and its place in every user's site list).
// Whatever a delete removes, the backup before it holds.

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/clients/object_storage.h"
#include "exceptions/app_exception.h"
#include "utils/dynamo_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// Counts by record group, in the order the groups were counted.
class RecordCounts {
public:
    void add(const QString& group, int count);
    int value(const QString& group) const;
    int total() const;
    const QList<QPair<QString, int>>& entries() const { return m_entries; }
    bool operator==(const RecordCounts&) const = default;

private:
    QList<QPair<QString, int>> m_entries;
};

struct BackupResult {
    QString key;
    qint64 size = 0;  // characters of the JSON text
    RecordCounts recordCounts;
    QString siteName;

    int totalRecords() const { return recordCounts.total(); }
    QString formattedSize() const;
};

struct ResetSiteResult {
    RecordCounts deletedCounts;
    std::optional<QString> backupKey;
    std::chrono::microseconds duration{};

    int totalDeleted() const { return deletedCounts.total(); }
};

struct DeleteSiteResult {
    RecordCounts deletedCounts;  // the site record, changed products and updated users included
    std::optional<QString> backupKey;
    std::chrono::microseconds duration{};

    int userUpdates() const { return deletedCounts.value(QStringLiteral("USER_UPDATES")); }
    int totalDeleted() const { return deletedCounts.total(); }
};

struct SiteCleanupArgs {
    QString accountId;
    bool createBackup = true;  // reset and delete only
    std::function<void(const QString&)> onProgress;
    QString siteId;
};

// A batch of deletes that the table still left unprocessed after every try.
class BatchUnprocessedException : public AppException {
public:
    explicit BatchUnprocessedException(int unprocessed);
};

// A stored attribute as the backup writes it: texts, numbers (a number text that does not read
// as one stays text), lists, maps, sets as lists, flags; null for anything else.
QJsonValue backupJsonValue(const QJsonValue& attribute);

class SiteCleanupRepository {
public:
    static constexpr int kBatchSize = 25;
    static constexpr int kBatchTries = 5;

    using Storage = ObjectStorage;  // one client per backup
    using SlugRelease = std::function<QCoro::Task<void>(QString siteId, QString slug)>;

    // `table` reaches the table through `sendOnce` for the bulk work; only the shared products'
    // update and move use its credential retry. `releaseSlug` must not fail.
    SiteCleanupRepository(DynamoService table, Storage storage, SlugRelease releaseSlug, Clock& clock);

    QCoro::Task<BackupResult> backupSiteToS3(SiteCleanupArgs args);
    QCoro::Task<ResetSiteResult> resetSiteData(SiteCleanupArgs args);
    QCoro::Task<DeleteSiteResult> deleteSiteCompletely(SiteCleanupArgs args);

private:
    struct Group {
        QString name;
        QList<QJsonObject> items;
    };

    QCoro::Task<QList<QJsonObject>> queryWithPrefix(QString pk, QString prefix);
    QCoro::Task<QList<QJsonObject>> queryWithPkSk(QString pk, QString sk);
    // Every item of the partition, every page.
    QCoro::Task<QList<QJsonObject>> queryPartition(QString pk);
    QCoro::Task<QueryPage> queryPrefixPage(QString pk, QString prefix, QJsonObject startKey);
    QCoro::Task<QList<QJsonObject>> queryStaffTimeRecords(QString siteId);
    QCoro::Task<QList<QJsonObject>> sharedProductsCarrying(QString accountId, QString siteId);
    QCoro::Task<QStringList> staffIds(QString siteId);

    QCoro::Task<int> deleteRuns(QList<QJsonObject> items);
    QCoro::Task<void> deleteBatch(QJsonArray requests);
    QCoro::Task<int> deleteEntities(QString pk, QString prefix);
    QCoro::Task<void> deleteTransactional(const SiteCleanupArgs& args, RecordCounts& counts);
    QCoro::Task<int> dropSiteFromSharedProducts(QString accountId, QString siteId);
    QCoro::Task<int> deletePub(QString siteId);
    QCoro::Task<int> removeSiteFromUsers(QString siteId);
    QCoro::Task<std::optional<QString>> backupFirst(const SiteCleanupArgs& args);

    DynamoService m_table;
    Storage m_storage;
    SlugRelease m_releaseSlug;
    Clock& m_clock;
};

std::unique_ptr<SiteCleanupRepository> makeSiteCleanupRepository(Ref& ref);

inline const Provider<SiteCleanupRepository> siteCleanupRepositoryProvider{AutoDispose, [](Ref& ref) {
                                                                               return makeSiteCleanupRepository(ref);
                                                                           }};

}  // namespace brelvo
