/*
 * Keeps form entries on the device as JSON documents, one per entry id. A save turns the entry
 * into JSON, and a read parses it back with the clock's time zone. The two list queries only build
 * equality filters and hand them to find, which adds the date bounds and the order.
 */
#include "features/food_safety/data/form_entry_local_repository.h"

#include "core/sync/sync_event.h"

namespace brelvo {

QCoro::Task<std::unique_ptr<FormEntryLocalRepository>> FormEntryLocalRepository::makeDefault(DocumentDatabase& database,
                                                                                               const Clock& clock)
{
    // The repository holds references to the database and the clock, so both must outlive it.
    co_return std::make_unique<FormEntryLocalRepository>(database, clock);
}

void FormEntryLocalRepository::saveEntry(const FormEntry& entry)
{
    m_database.put(store, entry.id, entry.toJson());
}

std::optional<FormEntry> FormEntryLocalRepository::getEntry(const QString& id) const
{
    // A stored value that is not a JSON object becomes an empty object in toObject, so it is left
    // to fromJson to judge it.
    const std::optional<QJsonValue> stored = m_database.get(store, id);
    if (!stored)
        return std::nullopt;
    return FormEntry::fromJson(stored->toObject(), m_clock.timeZone());
}

void FormEntryLocalRepository::deleteEntry(const QString& id)
{
    m_database.remove(store, id);
}

void FormEntryLocalRepository::markSyncFailed(const QString& id)
{
    // The status is set on a copy of the stored entry, so its other fields are written back as
    // they were read.
    if (const std::optional<FormEntry> entry = getEntry(id))
        saveEntry(entry->copyWith({.syncStatus = SyncStatus::syncFailed}));
}

QList<FormEntry> FormEntryLocalRepository::getEntriesForSite(const QString& siteId, const std::optional<QDateTime>& from,
                                                             const std::optional<QDateTime>& to) const
{
    return find({Filter::equals(QStringLiteral("siteId"), siteId)}, from, to);
}

QList<FormEntry> FormEntryLocalRepository::getEntriesForForm(const QString& siteId, const QString& formId,
                                                             const std::optional<QDateTime>& from,
                                                             const std::optional<QDateTime>& to) const
{
    return find({Filter::equals(QStringLiteral("siteId"), siteId), Filter::equals(QStringLiteral("formId"), formId)},
                from, to);
}

// The filters come by value, so adding the bounds leaves the caller's list alone. Both bounds are
// inclusive, and a missing one leaves that side open.
QList<FormEntry> FormEntryLocalRepository::find(QList<Filter> filters, const std::optional<QDateTime>& from,
                                                const std::optional<QDateTime>& to) const
{
    // The stored texts are compared, as the records keep them.
    if (from)
        filters.append(Filter::greaterOrEqual(QStringLiteral("recordedFor"), syncTimeText(*from)));
    if (to)
        filters.append(Filter::lessOrEqual(QStringLiteral("recordedFor"), syncTimeText(*to)));
    QList<FormEntry> entries;
    // An exception from parsing one record leaves the whole query, so a caller does not get a
    // silently shortened list.
    for (const Record<QString>& record :
         m_database.find(store, Finder{.filter = Filter::all(filters), .sortOrders = {{QStringLiteral("recordedFor"), false}}}))
        entries.append(FormEntry::fromJson(record.value.toObject(), m_clock.timeZone()));
    return entries;
}

}  // namespace brelvo
