#pragma once

// The device's store of food-safety records ("form_entries"): drafts being filled in and filed
// records the cloud has not confirmed yet (the outbox), each under its id as FormEntry's JSON.

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "features/food_safety/model/form_entry.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class FormEntryLocalRepository {
public:
    static inline const StringStore store{QStringLiteral("form_entries")};

    // Times read back in the clock's zone.
    FormEntryLocalRepository(DocumentDatabase& database, const Clock& clock) : m_database(database), m_clock(clock) {}
    static QCoro::Task<std::unique_ptr<FormEntryLocalRepository>> makeDefault(DocumentDatabase& database,
                                                                              const Clock& clock);

    // Replaces any earlier version.
    void saveEntry(const FormEntry& entry);
    // None when absent; a record that cannot be read throws FormatException.
    std::optional<FormEntry> getEntry(const QString& id) const;
    void deleteEntry(const QString& id);
    // Nothing happens when the record is not stored.
    void markSyncFailed(const QString& id);
    // Newest "recordedFor" first. Bounds compare with the stored texts, so they are given as
    // local times like the stored ones.
    QList<FormEntry> getEntriesForSite(const QString& siteId, const std::optional<QDateTime>& from = std::nullopt,
                                       const std::optional<QDateTime>& to = std::nullopt) const;
    QList<FormEntry> getEntriesForForm(const QString& siteId, const QString& formId,
                                       const std::optional<QDateTime>& from = std::nullopt,
                                       const std::optional<QDateTime>& to = std::nullopt) const;

private:
    QList<FormEntry> find(QList<Filter> filters, const std::optional<QDateTime>& from,
                          const std::optional<QDateTime>& to) const;

    DocumentDatabase& m_database;
    const Clock& m_clock;
};

// Start-up opens it with the other local stores.
inline const Provider<FormEntryLocalRepository> formEntryLocalRepositoryProvider{
    MustOverride{"formEntryLocalRepositoryProvider must be overridden in main()"}};

}  // namespace brelvo
