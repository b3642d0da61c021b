#pragma once

// A store of one account-wide record kind on the device: each record's map form, with the account
// it belongs to, under its id; a record of another account reads as absent. Every call is
// synchronous, so it is safe inside a transaction.

#include "core/storage/document_database.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// `T` has `id`, `toJson()` and `static fromJson(QJsonObject)`.
template <typename T>
class AccountRecordStore {
public:
    static inline const QString accountField = QStringLiteral("accountId");

    AccountRecordStore(DocumentDatabase& database, StringStore store) : m_database(database), m_store(std::move(store)) {}

    DocumentDatabase& database() { return m_database; }

    // In the store's (key) order.
    QList<T> fetchAll(const QString& accountId)
    {
        QList<T> records;
        for (const Record<QString>& record : m_database.find(m_store, Finder{Filter::equals(accountField, accountId)}))
            records.append(stored(record.value));
        return records;
    }
    std::optional<T> fetchOne(const QString& accountId, const QString& id)
    {
        const std::optional<QJsonValue> value = m_database.get(m_store, id);
        if (!value || value->toObject().value(accountField).toString() != accountId)
            return std::nullopt;
        return stored(*value);
    }
    void upsert(const QString& accountId, const T& record)
    {
        QJsonObject json = record.toJson();
        json.insert(accountField, accountId);
        m_database.put(m_store, record.id, json);
    }
    // The account's records replaced by `records`, in one transaction.
    void setAll(const QString& accountId, const QList<T>& records)
    {
        m_database.transaction([&] {
            for (const Record<QString>& record :
                 m_database.find(m_store, Finder{Filter::equals(accountField, accountId)}))
                m_database.remove(m_store, record.key);
            for (const T& record : records)
                upsert(accountId, record);
        });
    }

private:
    static T stored(const QJsonValue& value)
    {
        QJsonObject json = value.toObject();
        json.remove(accountField);
        return T::fromJson(json);
    }

    DocumentDatabase& m_database;
    StringStore m_store;
};

}  // namespace brelvo
