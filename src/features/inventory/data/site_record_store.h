#pragma once

// A store of one site-owned record kind on the device (deliveries, stocktakes): each record's
// map form exactly, under its id, read by site, the latest started first. Every call is
// synchronous, so it is safe inside a transaction. And the lists that lay the device's records
// over the cloud's.

#include "core/storage/document_database.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <optional>

namespace brelvo {

// `T` has `id`, `startedAt` (UTC text), `toJson()` and `static fromJson(QJsonObject)`.
template <typename T>
void sortLatestStartedFirst(QList<T>& records)
{
    std::stable_sort(records.begin(), records.end(), [](const T& a, const T& b) { return a.startedAt > b.startedAt; });
}

// The cloud's records with the device's laid over those that still have changes queued, and
// added where the cloud lacks them; the latest started first.
template <typename T>
QList<T> layLocalOver(QList<T> cloud, const QList<T>& local, const QSet<QString>& queued)
{
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < cloud.size(); ++i)
        at.insert(cloud[i].id, i);
    for (const T& record : local) {
        const auto found = at.constFind(record.id);
        if (found == at.constEnd()) {
            at.insert(record.id, cloud.size());
            cloud.append(record);
        } else if (queued.contains(record.id)) {
            cloud[*found] = record;
        }
    }
    sortLatestStartedFirst(cloud);
    return cloud;
}

template <typename T>
class SiteRecordStore {
public:
    SiteRecordStore(DocumentDatabase& database, StringStore store) : m_database(database), m_store(std::move(store)) {}

    DocumentDatabase& database() { return m_database; }

    QList<T> fetchForSite(const QString& siteId) { return found(Filter::equals(QStringLiteral("siteId"), siteId)); }
    // The site's records that an earlier version left marked "pendingRemote".
    QList<T> pendingRemote(const QString& siteId)
    {
        return found(Filter::all({Filter::equals(QStringLiteral("siteId"), siteId),
                                  Filter::equals(QStringLiteral("pendingRemote"), true)}));
    }
    std::optional<T> fetchOne(const QString& id)
    {
        const std::optional<QJsonValue> stored = m_database.get(m_store, id);
        if (!stored)
            return std::nullopt;
        return T::fromJson(stored->toObject());
    }
    void put(const T& record) { m_database.put(m_store, record.id, record.toJson()); }
    void remove(const QString& id) { m_database.remove(m_store, id); }

private:
    QList<T> found(const Filter& filter)
    {
        QList<T> records;
        for (const Record<QString>& record :
             m_database.find(m_store, Finder{filter, {SortOrder{QStringLiteral("startedAt"), false}}}))
            records.append(T::fromJson(record.value.toObject()));
        return records;
    }

    DocumentDatabase& m_database;
    StringStore m_store;
};

}  // namespace brelvo
