/*
 * Keeps a local copy of each member's clock times and carries changes made on the device to the
 * cloud. record() hands a change to the sync coordinator together with what the device held before
 * it. applyUpdate merges a change into the stored list, and syncToRemote turns the held copy into
 * the condition for the remote put. cache() replaces a list with fetched times and then has
 * pending changes applied again.
 */
#include "features/settings/data/staff_time_sync_repository.h"

#include "base/clock_provider.h"
#include "core/storage/local_database.h"
#include "core/sync/record_sync.h"
#include "core/sync/sync_coordinator.h"
#include "exceptions/format_exception.h"
#include "features/settings/data/staff_list_providers.h"
#include "utils/dynamo_client.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <stdexcept>

namespace brelvo {

// m_database, when set, goes before the app's own database. The lookup happens at each use, so
// this object may exist before the local database is open; only using it then throws.
DocumentDatabase& StaffTimeSyncRepository::database() const
{
    DocumentDatabase* database = m_database ? m_database : LocalDatabase::dbOrNull();
    if (!database)
        throw std::logic_error("Local database not open");
    return *database;
}

namespace {

// What the device held of the changed time when the change was made: its map, or an empty map
// for a time it did not hold. Absent when the device held no copy of the member's times.
const QString kHeldKey = QStringLiteral("_held");

}  // namespace

QCoro::Task<void> StaffTimeSyncRepository::record(StaffTime time, QString siteId)
{
    QJsonObject data = time.toMap();
    data.insert(QStringLiteral("siteId"), siteId);
    std::optional<QList<StaffTime>> held;
    try {
        held = read(siteId, time.staffId);
    } catch (const FormatException&) {
        // An unreadable copy says nothing of what the cloud holds: the time is put as it is.
    }
    // Without a readable list the key stays out, and the later put has no condition. A list
    // without this check-in stores an empty map, so the put expects no item; a match stores the
    // copy that the put may replace.
    if (held) {
        const QString in = time.timeInText();
        const auto found = std::find_if(held->begin(), held->end(), [&in](const StaffTime& t) { return t.timeInText() == in; });
        data.insert(kHeldKey, found != held->end() ? found->toMap() : QJsonObject{});
    }
    const QString operation = QStringLiteral("update");
    co_await m_container.read(syncCoordinatorProvider).recordChange(std::move(data), entityType, operation, time.recordId());
}

// None means that no list is stored, which differs from an empty list: record() takes the latter
// as knowledge that the time was not held.
std::optional<QList<StaffTime>> StaffTimeSyncRepository::read(const QString& siteId, const QString& staffId)
{
    const std::optional<QJsonValue> stored = database().get(mainStore, keyFor(siteId, staffId));
    if (!stored)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toString().toUtf8());
    if (!document.isArray())
        throw FormatException(QStringLiteral("The stored clock times cannot be read"));
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    QList<StaffTime> records;
    for (const QJsonValue& map : document.array())
        records.append(StaffTime::fromMap(map.toObject(), zone));
    return records;
}

void StaffTimeSyncRepository::write(const QString& siteId, const QString& staffId, QList<StaffTime> records)
{
    // Newest check-in first; records with equal check-ins keep the order they came in.
    std::stable_sort(records.begin(), records.end(),
                     [](const StaffTime& a, const StaffTime& b) { return a.timeIn > b.timeIn; });
    QJsonArray maps;
    for (const StaffTime& time : records)
        maps.append(time.toMap());
    database().put(mainStore, keyFor(siteId, staffId), QString::fromUtf8(QJsonDocument(maps).toJson(QJsonDocument::Compact)));
}

QCoro::Task<void> StaffTimeSyncRepository::cache(QString siteId, QString staffId, QList<StaffTime> records)
{
    // The write must come first: it overwrites the whole list, local changes not yet sent
    // included, and reapplyPending then puts those back. In the other order they would be missing
    // from the copy.
    write(siteId, staffId, std::move(records));
    co_await m_container.read(syncCoordinatorProvider).reapplyPending(entityType, siteId);
}

AfterCommit StaffTimeSyncRepository::applyUpdate(const QJsonObject& data)
{
    const QJsonValue siteId = data.value(QStringLiteral("siteId"));
    if (!siteId.isString())
        throw FormatException(QStringLiteral("A clock change needs its site"));
    const StaffTime changed = StaffTime::fromMap(data, m_container.read(clockProvider).timeZone());
    QList<StaffTime> records = read(siteId.toString(), changed.staffId).value_or(QList<StaffTime>{});
    const QString in = changed.timeInText();
    // The check-in text identifies a record, so the old one is taken out before the new one is
    // added. Applying a change twice therefore gives the same list, which the reapplying in
    // cache() needs.
    records.removeIf([&in](const StaffTime& time) { return time.timeInText() == in; });
    records.append(changed);
    write(siteId.toString(), changed.staffId, std::move(records));
    return {};
}

AfterCommit StaffTimeSyncRepository::applyDelete(const QJsonObject&)
{
    throw UnsupportedOperationException(QStringLiteral("Clock times are not deleted from the till"));
}

QCoro::Task<void> StaffTimeSyncRepository::syncToRemote(SyncEvent event, CancellationToken cancel)
{
    // The site the change was made at, whichever is current now.
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    const StaffTime time = StaffTime::fromMap(event.data, zone);
    std::optional<std::optional<StaffTime>> replacing;
    const QJsonValue held = event.data.value(kHeldKey);
    if (held.isObject()) {
        // This sets the outer layer only, meaning "held nothing"; a map with content then fills
        // the inner one. For a change without the held entry both stay unset, and the put is
        // unconditional.
        replacing.emplace();
        if (!held.toObject().isEmpty())
            replacing->emplace(StaffTime::fromMap(held.toObject(), zone));
    }
    bool refused = false;
    try {
        co_await m_container.read(staffRemoteRepositoryProvider).upsertStaffTime(time, event.siteId, replacing, cancel);
    } catch (const DynamoException& failure) {
        // Only a refused condition ends quietly, since sending the same change again would be
        // refused again. Other failures are passed on to the caller.
        if (!replacing || !failure.isConditionalCheckFailed())
            throw;
        refused = true;
    }
    // A manager corrected or deleted the time meanwhile: theirs stands.
    if (refused)
        qCWarning(lcSettings).noquote() << QStringLiteral("Clock change not sent, the time was changed on the payroll: ")
                                               + time.toString();
}

}  // namespace brelvo
