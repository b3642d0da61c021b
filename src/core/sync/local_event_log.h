#pragma once

// The durable queue of changes waiting for the cloud: the store "sync_events" of the one local
// database file, in append order. Its records survive restarts with their retry state.

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "core/sync/pending_tally.h"
#include "core/sync/sync_event.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class DebugLoggerService;

class LocalEventLog {
public:
    static inline const IntStore store{QStringLiteral("sync_events")};
    // Records that could not be read back, moved here unchanged so that the rest still sync
    // and nothing a till recorded is ever thrown away.
    static inline const IntStore unreadableStore{QStringLiteral("sync_events_unreadable")};
    // Order changes that no attempt can write as they stand, kept out of the log so that the
    // site's later sales still go: each the change's stored form with "error" and "orderId".
    // Their order queue sends them again once what blocked them is mended.
    static inline const IntStore keptStore{QStringLiteral("cart_set_aside")};

    // `clock` gives the zone of the local times the records hold. Reads the log once, for the
    // counts that every later write keeps up to date.
    explicit LocalEventLog(DocumentDatabase& database, const Clock& clock = Clock::system());

    // The log over the application's one database file.
    static QCoro::Task<std::shared_ptr<LocalEventLog>> makeDefault();

    DocumentDatabase& database() { return m_database; }
    // Where set-aside records are reported; the console until one is given.
    void setLogger(DebugLoggerService* logger) { m_logger = logger; }

    // Appends the event's stored form under the next key and returns the key.
    qint64 add(const SyncEvent& event);
    // Runs `alongside` (which must not suspend) and the append as one transaction: both or
    // neither reach the file.
    qint64 addWith(const SyncEvent& event, const std::function<void()>& alongside);

    // Unsent events, of the site and entity type when given, in log order. A record that cannot
    // be read back is set aside (see unreadableStore) and the others are still returned.
    QList<SyncEvent> getPending(const std::optional<QString>& siteId = std::nullopt,
                                const std::optional<QString>& entityType = std::nullopt);
    // The same events one at a time, read a page at a time, until `visit` answers false; only
    // those appended after the record `afterKey` when it is given.
    void visitPending(const std::optional<QString>& siteId, const std::optional<QString>& entityType,
                      const std::function<bool(SyncEvent&&)>& visit, std::optional<qint64> afterKey = std::nullopt);
    // Unsent events of all sites, the set-aside records included.
    int getPendingCount();
    // Records that cannot be read back, set aside or not yet: they stay on the device unsent.
    int unreadableCount();
    // Calls `onCount` now with the count, then after every committed change of the log.
    [[nodiscard]] DocumentDatabase::Subscription watchPendingCount(std::function<void(int)> onCount);
    // Orders with kept changes (see keptStore).
    int keptOrderCount();
    // The counts of the connectivity mark at `now`.
    PendingSync pendingSnapshot(const QDateTime& now);
    // The site's first unsent event in log order.
    std::optional<SyncEvent> firstPendingOf(const QString& siteId);
    // The unsent events of the other sites, by site, in order of each site's first event.
    QList<ShopBacklog> otherShops(const std::optional<QString>& siteId) const;
    // Whether the record (`SyncEvent::recordKey`) has an unsent event after the store key, and
    // whether an order change keyed by its site or by nothing does: answered from the counts'
    // index, without reading the log.
    bool hasChangeAfter(const QString& recordKey, qint64 afterKey) const
    {
        return m_tally.hasChangeAfter(recordKey, afterKey);
    }
    bool hasUnkeyedOrderAfter(qint64 afterKey) const { return m_tally.hasUnkeyedOrderAfter(afterKey); }

    // A failed send: the count rises by one when the attempt counts as a try; the time and the
    // error are written either way. An event no longer in the log is left alone.
    void markTried(const SyncEvent& event, const QString& error, const QDateTime& attemptAt, bool countsAsTry);
    // Gives each event its new record id, in one transaction; an event no longer in the log is
    // left alone.
    void rekey(const QList<std::pair<SyncEvent, QString>>& recordIds);
    // Removes the event's own record.
    void remove(const SyncEvent& event);
    // Removes the events' records in one transaction: one durable commit for the lot.
    void remove(const QList<SyncEvent>& events);
    // Removes every record that carries the id.
    void deleteById(const QString& eventId);
    // Removes the records marked synced; returns how many.
    int clearSynced();

private:
    QList<Record<qint64>> recordsOf(const SyncEvent& event);
    void setAside(const Record<qint64>& record, const QString& error);

    DocumentDatabase& m_database;
    const Clock& m_clock;
    DebugLoggerService* m_logger = nullptr;
    PendingTally m_tally;
};

inline const Provider<LocalEventLog> localEventLogProvider{MustOverride{"LocalEventLog must be opened at start-up"}};

}  // namespace brelvo
