#pragma once

// Who is signed in on this device, which site, account and register are open, whether the
// user asked to stay signed in, and when the application last went to the background, kept
// in the device preferences so the next start reopens where the last one was.

#include "base/clock.h"
#include "base/di/provider.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace brelvo {

class AppLifecycle;
class DebugLoggerService;
class DevicePreferences;

class SessionPersistenceService {
public:
    static inline const QString userIdKey = QStringLiteral("session_user_id");
    static inline const QString isAdminKey = QStringLiteral("session_is_admin");
    static inline const QString siteIdKey = QStringLiteral("session_site_id");
    static inline const QString accountIdKey = QStringLiteral("session_account_id");
    static inline const QString registerIdKey = QStringLiteral("session_register_id");
    static inline const QString rememberMeKey = QStringLiteral("session_remember_me");
    static inline const QString lastBackgroundKey = QStringLiteral("session_last_background_timestamp");
    // A session the user did not ask to keep survives this long in the background.
    static constexpr std::chrono::seconds backgroundGrace{60};

    SessionPersistenceService(DevicePreferences& preferences, DebugLoggerService& logger, Clock& clock = Clock::system());

    std::optional<QString> getUserId() const;
    // Only a mirror of the signed-in session's operator flag: never read to grant anything.
    bool getIsAdmin() const;
    std::optional<QString> getSiteId() const;
    std::optional<QString> getAccountId() const;
    std::optional<QString> getRegisterId() const;
    bool getRememberSession() const;   // true when never stated

    // Each write reaches the preferences file before it returns; a failed one throws.
    void saveUserId(const std::optional<QString>& id);   // none also forgets the flag and the background time
    void saveIsAdmin(bool admin);
    void saveSiteId(const std::optional<QString>& id);
    void saveAccountId(const std::optional<QString>& id);
    void saveRegisterId(const std::optional<QString>& id);
    void setRememberSession(bool remember);

    void markAppBackgrounded();
    // A fresh sign-in starts its grace period now rather than counting as never backgrounded.
    void seedBackgroundTimestampIfMissing();
    // True when it dropped a session that was not remembered and went to the background
    // 60 seconds or more ago, or whose background time was never recorded.
    bool checkAndClearIfTerminated();
    // Forgets every session key but the remember choice.
    void clearAll();

    // Records the background time whenever the application is paused or asked to exit.
    void startObserving(AppLifecycle& lifecycle);

private:
    std::optional<QString> text(const QString& key) const;
    void saveText(const QString& key, const std::optional<QString>& value);
    void log(const QString& message, std::optional<QJsonObject> data = std::nullopt) const;
    void storeNow();

    DevicePreferences& m_preferences;
    DebugLoggerService& m_logger;
    Clock& m_clock;
};

inline const Provider<SessionPersistenceService> sessionPersistenceServiceProvider{
    MustOverride{"SessionPersistenceService must be initialized in main"}};

}  // namespace brelvo
