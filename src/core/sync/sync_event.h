#pragma once

// One queued change on its way to the cloud, and its stored form in the change log.

#include "exceptions/format_exception.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

// A stored change that cannot be read back: a required key is missing or a value is of the
// wrong kind.
class SyncEventFormatException : public FormatException {
public:
    using FormatException::FormatException;
};

struct SyncEvent {
    QString id;
    QString siteId;
    std::optional<QString> accountId;
    std::optional<QString> siteName;
    std::optional<QString> recordId;
    QString entityType;
    QString operation;
    QJsonObject data;
    QDateTime timestamp;
    QString userId;
    bool synced = false;
    int retryCount = 0;
    std::optional<QDateTime> lastTriedAt;
    std::optional<QDateTime> syncedAt;
    std::optional<QString> lastError;

    // Where the log keeps it; not part of the stored form. Marking and deleting address this
    // key, so they never touch another record that happens to carry the same id.
    std::optional<qint64> storeKey;

    // The entity type, "/" and the record id: the changes of one record keep their order.
    std::optional<QString> recordKey() const;

    QJsonObject toStored() const;
    // `zone` reads times stored without an offset. Throws SyncEventFormatException.
    static SyncEvent fromStored(const QJsonValue& stored, const QTimeZone& zone);

    QString toString() const;
    bool operator==(const SyncEvent& other) const { return id == other.id; }
};

inline size_t qHash(const SyncEvent& event, size_t seed = 0) { return qHash(event.id, seed); }

// ISO-8601 of a time as held: local wall time without an offset, or UTC ending in "Z".
QString syncTimeText(const QDateTime& time);

}  // namespace brelvo
