/*
 * Keeps sync events as JSON records whose integer keys give the order they were appended in.
 * `visitPending()` reads them in that order, moves the ones that do not parse to a second store,
 * and stamps each event with its key. Updates and removals use that key to reach the record
 * directly, or search by event id when there is none. Counts and first keys come from a tally over
 * the same database.
 */
#include "local_event_log.h"

#include "core/storage/local_database.h"
#include "utils/debug_logger_service.h"
#include "utils/log_categories.h"

#include <algorithm>

namespace brelvo {

LocalEventLog::LocalEventLog(DocumentDatabase& database, const Clock& clock)
    : m_database(database), m_clock(clock), m_tally(database, store, unreadableStore, keptStore, clock)
{
}

QCoro::Task<std::shared_ptr<LocalEventLog>> LocalEventLog::makeDefault()
{
    // The log keeps a reference to this instance's database, so it must not be used after the
    // instance is gone.
    LocalDatabase* local = co_await LocalDatabase::getInstance();
    co_return std::make_shared<LocalEventLog>(local->database());
}

qint64 LocalEventLog::add(const SyncEvent& event)
{
    return m_database.add(store, event.toStored());
}

qint64 LocalEventLog::addWith(const SyncEvent& event, const std::function<void()>& alongside)
{
    qint64 key = 0;
    // An exception from `alongside` rolls back its own writes and leaves no event, so neither is
    // ever stored without the other.
    m_database.transaction([&] {
        alongside();
        key = add(event);
    });
    return key;
}

void LocalEventLog::setAside(const Record<qint64>& record, const QString& error)
{
    // Copy and removal commit together, so the record is never lost or held in both stores. The
    // copy gets a new key; the old one is only reported in the log entry below.
    m_database.transaction([&] {
        m_database.add(unreadableStore, record.value);
        m_database.remove(store, record.key);
    });
    const QJsonObject data{{"key", record.key}, {"error", error}};
    if (m_logger)
        m_logger->log(QStringLiteral("SyncEvent"), QStringLiteral("Unreadable change set aside"), data);
    else
        qCWarning(lcSync).noquote()
            << QStringLiteral("SyncEvent: unreadable change %1 set aside: %2").arg(record.key).arg(error);
}

QList<SyncEvent> LocalEventLog::getPending(const std::optional<QString>& siteId,
                                           const std::optional<QString>& entityType)
{
    QList<SyncEvent> pending;
    visitPending(siteId, entityType, [&pending](SyncEvent&& event) {
        pending.push_back(std::move(event));
        return true;
    });
    return pending;
}

void LocalEventLog::visitPending(const std::optional<QString>& siteId, const std::optional<QString>& entityType,
                                 const std::function<bool(SyncEvent&&)>& visit, std::optional<qint64> afterKey)
{
    // Pages grow from one record to many: a visit that stops at the first event (the wake plan of
    // an offline till, on every change) then reads that record alone, not a page of whole carts.
    constexpr int kFirstPage = 1;
    constexpr int kPage = 256;
    // Every record is read, not only those a query on "synced" would find, so that a record
    // too damaged to say whether it is sent is still found and set aside.
    Finder finder;
    finder.sortOrders = {SortOrder{Filter::keyField, true}};
    finder.limit = kFirstPage;
    // The bound is exclusive: a visit given the last key it handled resumes with the record after
    // it.
    if (afterKey)
        finder.filter = Filter::greaterThan(Filter::keyField, *afterKey);
    for (;;) {
        const QList<Record<qint64>> page = m_database.find(store, finder);
        for (const Record<qint64>& record : page) {
            SyncEvent event;
            try {
                event = SyncEvent::fromStored(record.value, m_clock.timeZone());
            } catch (const SyncEventFormatException& failure) {
                setAside(record, failure.userMessage());
                // The page is a list already read, so removing this record from the store does not
                // disturb the loop.
                continue;
            }
            event.storeKey = record.key;
            // Parsing comes before these tests, so a damaged record is set aside whichever site or
            // type was asked for.
            if (event.synced || (siteId && event.siteId != *siteId) || (entityType && event.entityType != *entityType))
                continue;
            if (!visit(std::move(event)))
                return;
        }
        // A short page means the end. Ten records are read as pages of 1, 2, 4 and 3, and 3 is
        // below the limit of 8. A full page holds at least one record, so `last()` below is valid.
        if (page.size() < finder.limit)
            return;
        // Continuing from the last key, not from an offset, skips nothing when records of this
        // page were removed during the visit.
        finder.filter = Filter::greaterThan(Filter::keyField, page.last().key);
        finder.limit = std::min(kPage, finder.limit * 2);
    }
}

int LocalEventLog::getPendingCount()
{
    return m_tally.pendingCount();
}

int LocalEventLog::unreadableCount()
{
    return m_tally.unreadableCount();
}

int LocalEventLog::keptOrderCount()
{
    return m_tally.keptOrderCount();
}

DocumentDatabase::Subscription LocalEventLog::watchPendingCount(std::function<void(int)> onCount)
{
    // The observer hears the current count at once, then a fresh one at each change of the tally.
    // The callback captures `this`, so the subscription must end before the log does.
    onCount(getPendingCount());
    return m_tally.onChange([this, onCount = std::move(onCount)] { onCount(getPendingCount()); });
}

PendingSync LocalEventLog::pendingSnapshot(const QDateTime& now)
{
    return m_tally.snapshot(now);
}

std::optional<SyncEvent> LocalEventLog::firstPendingOf(const QString& siteId)
{
    const std::optional<qint64> key = m_tally.firstKeyOf(siteId);
    if (!key)
        return std::nullopt;
    const std::optional<QJsonValue> value = m_database.get(store, *key);
    if (!value)
        return std::nullopt;
    // Unlike in `visitPending()`, a format exception here reaches the caller and the record stays
    // where it is.
    SyncEvent event = SyncEvent::fromStored(*value, m_clock.timeZone());
    event.storeKey = *key;
    return event;
}

QList<ShopBacklog> LocalEventLog::otherShops(const std::optional<QString>& siteId) const
{
    return m_tally.shopsOtherThan(siteId);
}

QList<Record<qint64>> LocalEventLog::recordsOf(const SyncEvent& event)
{
    if (event.storeKey) {
        const auto value = m_database.get(store, *event.storeKey);
        // A key whose record is gone or carries another id yields nothing; there is no second
        // search by id.
        if (!value || value->toObject().value("id").toString() != event.id)
            return {};
        return {Record<qint64>{*event.storeKey, *value}};
    }
    // Several records may share an id, and all of them are returned, oldest first.
    Finder finder;
    finder.filter = Filter::equals("id", event.id);
    finder.sortOrders = {SortOrder{Filter::keyField, true}};
    return m_database.find(store, finder);
}

void LocalEventLog::markTried(const SyncEvent& event, const QString& error, const QDateTime& attemptAt,
                              bool countsAsTry)
{
    const QList<Record<qint64>> records = recordsOf(event);
    if (records.isEmpty())
        return;
    // The count starts from the stored record because the caller's event may be older. With 2
    // stored, a counted try writes 3 and an uncounted one writes 2 again, to every record found.
    const SyncEvent stored = SyncEvent::fromStored(records.first().value, m_clock.timeZone());
    const int count = stored.retryCount + (countsAsTry ? 1 : 0);
    m_database.transaction([&] {
        for (const Record<qint64>& record : records) {
            // Editing the stored object, not writing the parsed event back, leaves all its other
            // fields as they were.
            QJsonObject map = record.value.toObject();
            map.insert("retryCount", count);
            map.insert("lastTriedAt", syncTimeText(attemptAt));
            map.insert("lastError", error);
            m_database.put(store, record.key, map);
        }
    });
}

void LocalEventLog::rekey(const QList<std::pair<SyncEvent, QString>>& recordIds)
{
    // All the new record ids commit together, and an event whose record is gone is passed over.
    m_database.transaction([&] {
        for (const auto& [event, recordId] : recordIds)
            for (const Record<qint64>& record : recordsOf(event)) {
                QJsonObject map = record.value.toObject();
                map.insert("recordId", recordId);
                m_database.put(store, record.key, map);
            }
    });
}

void LocalEventLog::remove(const SyncEvent& event)
{
    remove(QList<SyncEvent>{event});
}

void LocalEventLog::remove(const QList<SyncEvent>& events)
{
    m_database.transaction([&] {
        for (const SyncEvent& event : events) {
            // The tally knows which change each unsent key holds: most removals read nothing.
            if (event.storeKey && m_tally.holds(*event.storeKey, event.id)) {
                m_database.remove(store, *event.storeKey);
                continue;
            }
            // Events the tally does not vouch for, such as those without a key, are looked up
            // first, so a key is never deleted under a different id.
            for (const Record<qint64>& record : recordsOf(event))
                m_database.remove(store, record.key);
        }
    });
}

void LocalEventLog::deleteById(const QString& eventId)
{
    // With only the id filled in, the removal goes through the search and deletes every record
    // that has it.
    SyncEvent byId;
    byId.id = eventId;
    remove(byId);
}

int LocalEventLog::clearSynced()
{
    Finder finder;
    finder.filter = Filter::equals("synced", true);
    // The result is read in full before the deletions start, and its size is the number returned,
    // 0 when nothing was synced.
    const QList<Record<qint64>> records = m_database.find(store, finder);
    m_database.transaction([&] {
        for (const Record<qint64>& record : records)
            m_database.remove(store, record.key);
    });
    return records.size();
}

}  // namespace brelvo
