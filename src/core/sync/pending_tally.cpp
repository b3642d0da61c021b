/*
 * Keeps running counts and indexes of the unsent changes, so that questions about the queue are
 * answered without reading it. The constructor loads the three stores and then subscribes; from
 * there each committed change passes through heard, which updates the tally and then calls the
 * listeners. Each unsent log record has one entry, and the counts, fresh sets and indexes derive
 * from it, so they must change together. Age is not driven by writes: a change turns stale only
 * when a snapshot is taken.
 */
#include "core/sync/pending_tally.h"

#include "core/sync/sync_event.h"

namespace brelvo {

namespace {

constexpr qint64 kPendingStaleMs = std::chrono::milliseconds(PendingSync::staleAge).count();

}  // namespace

PendingTally::PendingTally(DocumentDatabase& database, const IntStore& log, const IntStore& unreadable,
                           const IntStore& kept, const Clock& clock)
    : m_database(database), m_log(log.name), m_unreadable(unreadable.name), m_kept(kept.name), m_clock(clock)
{
    rebuild();
    m_watch = m_database.onChanges(QStringList{m_log, m_unreadable, m_kept},
                                   [this](const QList<RecordChange>& changes) { heard(changes); });
}

// Everything derived is emptied first, since take and keep add to what is there. All changes come
// back as fresh, and the next snapshot marks the old ones stale again.
void PendingTally::rebuild()
{
    m_zone = m_clock.timeZone();
    m_entries.clear();
    for (auto& fresh : m_fresh)
        fresh.clear();
    std::fill(std::begin(m_count), std::end(m_count), 0);
    std::fill(std::begin(m_stale), std::end(m_stale), 0);
    m_sites.clear();
    m_records.clear();
    m_unkeyedOrders.clear();
    m_setAside.clear();
    m_keptKeys.clear();
    m_keptOrders.clear();
    m_lastSnapshot = 0;
    for (const Record<qint64>& record : m_database.find(IntStore{m_log}))
        take(record.key, record.value);
    for (const Record<qint64>& record : m_database.find(IntStore{m_unreadable}))
        m_setAside.insert(record.key);
    for (const Record<qint64>& record : m_database.find(IntStore{m_kept}))
        keep(record.key, record.value);
}

// Counts changes per order: keys 3 and 5 of one order give it a count of 2, so keptOrderCount
// answers 1 until both are gone. Letting go of the key first keeps a rewritten record from
// counting twice.
void PendingTally::keep(qint64 key, const QJsonValue& value)
{
    unkeep(key);
    // A record without its order reads as an order of its own.
    QString order = value.toObject().value(QStringLiteral("orderId")).toString();
    if (order.isEmpty())
        order = QStringLiteral("#") + QString::number(key);
    m_keptKeys.emplace(key, order);
    ++m_keptOrders[order];
}

void PendingTally::unkeep(qint64 key)
{
    const auto found = m_keptKeys.find(key);
    if (found == m_keptKeys.end())
        return;
    const auto order = m_keptOrders.find(found->second);
    if (--order->second == 0)
        m_keptOrders.erase(order);
    m_keptKeys.erase(found);
}

// Replaces whatever entry the key had, so a rewrite such as a retry update is not counted twice,
// and a record now marked synced simply leaves the tally.
void PendingTally::take(qint64 key, const QJsonValue& value)
{
    drop(key);
    Entry entry;
    try {
        const SyncEvent event = SyncEvent::fromStored(value, m_zone);
        if (event.synced)
            return;
        entry.kind = event.entityType == QLatin1String("cart") ? order : other;
        entry.at = event.timestamp.toMSecsSinceEpoch();
        entry.siteId = event.siteId;
        entry.siteName = event.siteName;
        entry.id = event.id;
        entry.recordKey = event.recordKey();
        // A record id that is absent or merely repeats the site id does not say which order
        // changed, so such a change is also indexed apart.
        entry.unkeyedOrder = entry.kind == order && (!event.recordId || *event.recordId == event.siteId);
    } catch (...) {
        // Whatever cannot be read stays pending until someone looks at it.
        entry.kind = unreadable;
    }
    ++m_count[entry.kind];
    if (entry.kind != unreadable) {
        m_fresh[entry.kind].emplace(entry.at, key);
        m_sites[entry.siteId].insert(key);
        if (entry.recordKey)
            m_records[*entry.recordKey].insert(key);
        if (entry.unkeyedOrder)
            m_unkeyedOrders.insert(key);
    }
    m_entries.emplace(key, std::move(entry));
}

void PendingTally::drop(qint64 key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    const Entry& entry = found->second;
    --m_count[entry.kind];
    if (entry.kind != unreadable) {
        // A readable change is either in the fresh set or in the stale count, never both, so
        // exactly one of them is undone.
        if (entry.stale)
            --m_stale[entry.kind];
        else
            m_fresh[entry.kind].erase({entry.at, key});
        // take put the key here, so the lookup cannot miss. Emptied sets are removed because
        // firstKeyOf and shopsOtherThan read the first key unchecked.
        const auto site = m_sites.find(entry.siteId);
        site->second.erase(key);
        if (site->second.empty())
            m_sites.erase(site);
        if (entry.recordKey) {
            const auto record = m_records.find(*entry.recordKey);
            record->second.erase(key);
            if (record->second.empty())
                m_records.erase(record);
        }
        m_unkeyedOrders.erase(key);
    }
    m_entries.erase(found);
}

// Applies the whole batch before calling anyone, so listeners never see a record half moved
// between stores. A change without a value is a removal.
void PendingTally::heard(const QList<RecordChange>& changes)
{
    for (const RecordChange& change : changes) {
        const qint64 key = change.key.toInteger();
        if (change.store == m_kept) {
            if (change.value)
                keep(key, *change.value);
            else
                unkeep(key);
        } else if (change.store == m_unreadable) {
            if (change.value)
                m_setAside.insert(key);
            else
                m_setAside.erase(key);
        } else if (change.value) {
            take(key, *change.value);
        } else {
            drop(key);
        }
    }
    std::erase_if(m_listeners, [](const Listener& listener) { return listener.alive.expired(); });
    // Listeners may subscribe or write while they hear; they see a copy of the list.
    const std::vector<Listener> listeners = m_listeners;
    // An earlier listener may have ended a later one's subscription, so each is checked again just
    // before its call.
    for (const Listener& listener : listeners)
        if (!listener.alive.expired())
            listener.callback();
}

void PendingTally::freshenAll()
{
    for (auto& [key, entry] : m_entries) {
        if (entry.kind == unreadable || !entry.stale)
            continue;
        entry.stale = false;
        --m_stale[entry.kind];
        m_fresh[entry.kind].emplace(entry.at, key);
    }
}

// Kept orders are left out here, though PendingSync::total adds them.
int PendingTally::pendingCount() const
{
    return m_count[other] + m_count[order] + unreadableCount();
}

int PendingTally::unreadableCount() const
{
    return m_count[unreadable] + int(m_setAside.size());
}

PendingSync PendingTally::snapshot(const QDateTime& now)
{
    // Local times read in another zone are other moments: read them again.
    if (m_clock.timeZone() != m_zone)
        rebuild();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // A clock set back makes old changes young again.
    if (nowMs < m_lastSnapshot)
        freshenAll();
    m_lastSnapshot = nowMs;
    for (const Kind kind : {other, order}) {
        auto& fresh = m_fresh[kind];
        // The set is sorted by time, so the loop can stop at the first young change. One recorded
        // at 1,000 ms is still fresh at 20,999 and goes stale at 21,000.
        while (!fresh.empty() && nowMs - fresh.begin()->first >= kPendingStaleMs) {
            m_entries.at(fresh.begin()->second).stale = true;
            ++m_stale[kind];
            fresh.erase(fresh.begin());
        }
    }
    return PendingSync{.otherCount = m_count[other],
                       .orderCount = m_count[order],
                       .staleOtherCount = m_stale[other],
                       .staleOrderCount = m_stale[order],
                       .unreadableCount = unreadableCount(),
                       .keptOrderCount = keptOrderCount()};
}

std::optional<qint64> PendingTally::firstKeyOf(const QString& siteId) const
{
    const auto site = m_sites.find(siteId);
    if (site == m_sites.end())
        return std::nullopt;
    return *site->second.begin();
}

QList<ShopBacklog> PendingTally::shopsOtherThan(const std::optional<QString>& siteId) const
{
    std::vector<std::pair<qint64, ShopBacklog>> shops;
    for (const auto& [site, keys] : m_sites) {
        if (siteId && site == *siteId)
            continue;
        const qint64 first = *keys.begin();
        shops.push_back({first, ShopBacklog{site, m_entries.at(first).siteName, int(keys.size())}});
    }
    // The map runs by site id, so log order has to be restored: of two sites with keys {7, 9} and
    // {4}, the second comes first.
    std::sort(shops.begin(), shops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<ShopBacklog> ordered;
    for (auto& [first, shop] : shops)
        ordered.push_back(std::move(shop));
    return ordered;
}

// Strictly after: with keys {4, 9}, asking after 4 finds 9 and asking after 9 finds nothing.
bool PendingTally::hasChangeAfter(const QString& recordKey, qint64 afterKey) const
{
    const auto record = m_records.find(recordKey);
    return record != m_records.end() && record->second.upper_bound(afterKey) != record->second.end();
}

bool PendingTally::hasUnkeyedOrderAfter(qint64 afterKey) const
{
    return m_unkeyedOrders.upper_bound(afterKey) != m_unkeyedOrders.end();
}

bool PendingTally::holds(qint64 key, const QString& eventId) const
{
    const auto found = m_entries.find(key);
    return found != m_entries.end() && found->second.kind != unreadable && found->second.id == eventId;
}

// The list keeps only a weak reference to the subscription's token; once the token is gone the
// listener is skipped, and the next batch removes it.
DocumentDatabase::Subscription PendingTally::onChange(std::function<void()> listener)
{
    auto token = std::make_shared<int>(0);
    m_listeners.push_back({std::move(listener), token});
    return DocumentDatabase::Subscription(token);
}

}  // namespace brelvo
