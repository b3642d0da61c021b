#pragma once

#include "core/sync/sync_event.h"

#include <QJsonObject>
#include <QObject>

namespace brelvo {

// What the change queue tells the rest of the application about changes that keep failing.
class SyncNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The counted failure that brought a change to ten tries: `message` is the sentence staff
    // read ("A change could not be saved after 10 tries: ..."), `metadata` names the change.
    void changeGaveUp(const brelvo::SyncEvent& event, const QString& message, const QJsonObject& metadata);
    // A change no attempt can write, kept on the device out of the queue; as critical as the above.
    void changeSetAside(const brelvo::SyncEvent& event, const QString& message, const QJsonObject& metadata);
};

}  // namespace brelvo
