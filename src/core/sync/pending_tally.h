#pragma once

// What the connectivity mark and its panel need of the change log, kept up to date by each
// committed write of the log instead of by reading the log again: counts by kind, which
// changes are not yet twenty seconds old, and each shop's changes in log order. A change costs
// the same whatever the length of the queue.

#include "base/clock.h"
#include "core/storage/document_database.h"
#include "core/sync/pending_sync.h"

#include <QTimeZone>

#include <map>
#include <set>

namespace brelvo {

// The changes of one shop waiting on this device.
struct ShopBacklog {
    QString siteId;
    std::optional<QString> siteName;   // as stored with its first change
    int size = 0;

    bool operator==(const ShopBacklog&) const = default;
};

class PendingTally {
public:
    // Reads the stores once, then follows their committed changes. `kept` holds order changes set
    // aside, each with its "orderId".
    PendingTally(DocumentDatabase& database, const IntStore& log, const IntStore& unreadable, const IntStore& kept,
                 const Clock& clock);
    PendingTally(const PendingTally&) = delete;
    PendingTally& operator=(const PendingTally&) = delete;

    // Unsent records of every site, those that cannot be read included.
    int pendingCount() const;
    // Records that cannot be read, in the log or already set aside.
    int unreadableCount() const;
    // Orders with changes in the kept store.
    int keptOrderCount() const { return int(m_keptOrders.size()); }
    PendingSync snapshot(const QDateTime& now);
    // The store key of the site's first unsent change in log order.
    std::optional<qint64> firstKeyOf(const QString& siteId) const;
    // Every other site's unsent changes (every site's when none is given), in order of each
    // site's first change.
    QList<ShopBacklog> shopsOtherThan(const std::optional<QString>& siteId) const;
    // Whether the record (its `SyncEvent::recordKey`) has an unsent change after the key.
    bool hasChangeAfter(const QString& recordKey, qint64 afterKey) const;
    // Whether an order change keyed by its site or by nothing, as earlier versions queued them,
    // comes after the key: only reading it says which order it is.
    bool hasUnkeyedOrderAfter(qint64 afterKey) const;
    // Whether the unsent record at the key is the change with this id.
    bool holds(qint64 key, const QString& eventId) const;

    // Called once the tally has taken in a committed write of either store.
    [[nodiscard]] DocumentDatabase::Subscription onChange(std::function<void()> listener);

private:
    enum Kind { other, order, unreadable };
    struct Entry {
        Kind kind = unreadable;
        qint64 at = 0;   // recording time, ms since the epoch
        bool stale = false;
        QString siteId;
        std::optional<QString> siteName;
        QString id;
        std::optional<QString> recordKey;
        bool unkeyedOrder = false;
    };
    struct Listener {
        std::function<void()> callback;
        std::weak_ptr<void> alive;
    };

    void rebuild();
    void take(qint64 key, const QJsonValue& value);
    void drop(qint64 key);
    void heard(const QList<RecordChange>& changes);
    void keep(qint64 key, const QJsonValue& value);
    void unkeep(qint64 key);
    void freshenAll();

    DocumentDatabase& m_database;
    QString m_log;
    QString m_unreadable;
    QString m_kept;
    const Clock& m_clock;
    QTimeZone m_zone;                              // that the stored local times were read in
    std::map<qint64, Entry> m_entries;             // unsent records of the log, by key
    std::set<std::pair<qint64, qint64>> m_fresh[2];  // (time, key) of the changes not yet stale
    int m_count[3] = {0, 0, 0};
    int m_stale[2] = {0, 0};
    std::map<QString, std::set<qint64>> m_sites;   // readable unsent keys by site
    std::map<QString, std::set<qint64>> m_records;  // readable unsent keys by record key
    std::set<qint64> m_unkeyedOrders;               // order changes not keyed by their order
    std::set<qint64> m_setAside;                   // keys of the set-aside store
    std::map<qint64, QString> m_keptKeys;          // kept order changes: key → order id
    std::map<QString, int> m_keptOrders;           // order id → its kept changes
    qint64 m_lastSnapshot = 0;
    DocumentDatabase::Subscription m_watch;
    std::vector<Listener> m_listeners;
};

}  // namespace brelvo
