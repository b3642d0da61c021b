/*
 * Stores each stocktake as one whole JSON document under its id and rebuilds it from that JSON on
 * every read. Both list reads go through one query helper and so share its order, while single
 * reads, writes and deletes go straight to the id.
 */
#include "features/inventory/data/count_sessions_local_repository.h"

namespace brelvo {

QList<CountSession> CountSessionsLocalRepository::found(const Filter& filter)
{
    // The false asks for descending order: DraftRecordsRepository::open() hands this list on as it
    // comes and promises the latest started first.
    QList<CountSession> sessions;
    for (const Record<QString>& record :
         m_database.find(m_store, Finder{filter, {SortOrder{QStringLiteral("startedAt"), false}}}))
        sessions.append(CountSession::fromJson(record.value.toObject()));
    return sessions;
}

QList<CountSession> CountSessionsLocalRepository::fetchForSite(const QString& siteId)
{
    return found(Filter::equals(QStringLiteral("siteId"), siteId));
}

QList<CountSession> CountSessionsLocalRepository::pendingRemote(const QString& siteId)
{
    return found(Filter::all({Filter::equals(QStringLiteral("siteId"), siteId),
                              Filter::equals(QStringLiteral("pendingRemote"), true)}));
}

std::optional<CountSession> CountSessionsLocalRepository::fetchOne(const QString& id)
{
    const std::optional<QJsonValue> stored = m_database.get(m_store, id);
    if (!stored)
        return std::nullopt;
    return CountSession::fromJson(stored->toObject());
}

void CountSessionsLocalRepository::put(const CountSession& session)
{
    m_database.put(m_store, session.id, session.toJson());
}

void CountSessionsLocalRepository::remove(const QString& id)
{
    m_database.remove(m_store, id);
}

}  // namespace brelvo
