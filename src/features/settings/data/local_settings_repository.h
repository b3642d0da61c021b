#pragma once

// Values that belong to this device, not to the shop: the store "settings" of the local
// database, any JSON value under a text key. Each feature keeps its own keys.

#include "base/di/provider.h"
#include "core/storage/document_database.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace brelvo {

class LocalSettingsRepository {
public:
    static inline const StringStore defaultStore{QStringLiteral("settings")};

    explicit LocalSettingsRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : m_database(database), m_store(std::move(store))
    {
    }

    // Store failures reach the caller as they are.
    std::optional<QJsonValue> fetchByKey(const QString& key) { return m_database.get(m_store, key); }
    void setByKey(const QString& key, const QJsonValue& value) { m_database.put(m_store, key, value); }

private:
    DocumentDatabase& m_database;
    StringStore m_store;
};

// Bound by start-up over the database it opened.
inline const Provider<LocalSettingsRepository> localSettingsRepositoryProvider{
    MustOverride{"LocalSettingsRepository must be initialized in main"}};

}  // namespace brelvo
