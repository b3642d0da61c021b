#pragma once

// The sink for critical alerts about background work: today the change queue's changes that
// fail for the tenth time, or that no attempt can write. Each alert goes to the console and to
// the debug log under "SyncRetry", where the debug page reached from the bell shows it (a
// windowed start has no console).

#include "base/di/provider.h"

#include <QJsonObject>
#include <QMetaObject>
#include <QString>

namespace brelvo {

class DebugLoggerService;
class SyncNotices;

class NotificationService {
public:
    static inline const QString alertTitle = QStringLiteral("Sync Retry Alert");
    static inline const QString logTag = QStringLiteral("SyncRetry");

    explicit NotificationService(DebugLoggerService& log);
    ~NotificationService();
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // Writes "NotificationService: [CRITICAL] Sync Retry Alert: " + message, then the metadata
    // on a second line when there is any. Never fails.
    void critical(const QString& message, const QJsonObject& metadata);
    // Hears the queue's changes that gave up or were set aside, until this service goes.
    void listenTo(SyncNotices& notices);

private:
    DebugLoggerService& m_log;
    QMetaObject::Connection m_gaveUp;
    QMetaObject::Connection m_setAside;
};

// Kept for the life of the application, listening to the change queue it was built with.
extern const Provider<NotificationService> notificationServiceProvider;

}  // namespace brelvo
