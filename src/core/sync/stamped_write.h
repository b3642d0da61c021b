#pragma once

// Queued writes that replace a whole record carry what the record was when the change was made,
// so a resend after a lost answer lands again while a stale one never overwrites another
// device's later edit, nor re-creates a record deleted elsewhere.

#include "utils/dynamo_service.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brelvo {

class Clock;

struct StampedBase {
    bool creating = false;
    std::optional<QString> stamp{};   // the replaced copy's edit stamp; none when it had none

    QJsonObject toJson() const;
    // None for anything but what `toJson` wrote (a change queued before it travelled).
    static std::optional<StampedBase> fromJson(const QJsonValue& value);
};

// A fresh edit stamp that never equals `replaced`, even within one millisecond.
QString nextEditStamp(const Clock& clock, const std::optional<QString>& userId,
                      const std::optional<QString>& replaced);

// The put holds while the cloud copy is the one `base` names or already carries `mine` (this
// very write). `attribute` names the record's stamp.
ItemCondition stampedPutCondition(const QString& attribute, const StampedBase& base, const QString& mine);

}  // namespace brelvo
