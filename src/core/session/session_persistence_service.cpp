/*
 * Reads and writes the session's keys in the device preferences and judges whether a session
 * nobody asked to keep has been away too long. The lifecycle signals connected in startObserving
 * lead to markAppBackgrounded, which stores a time; checkAndClearIfTerminated later compares that
 * time with the clock and clears the keys on expiry. A stored user id is what counts as a session:
 * without one, neither the time is written nor the check does anything.
 */
#include "core/session/session_persistence_service.h"

#include "core/session/app_lifecycle.h"
#include "core/storage/device_preferences.h"
#include "utils/debug_logger_service.h"

#include <QJsonObject>

namespace brelvo {

namespace {
const QString kPersistenceTag = QStringLiteral("SessionPersist");
}

SessionPersistenceService::SessionPersistenceService(DevicePreferences& preferences, DebugLoggerService& logger,
                                                     Clock& clock)
    : m_preferences(preferences), m_logger(logger), m_clock(clock)
{
}

std::optional<QString> SessionPersistenceService::text(const QString& key) const { return m_preferences.getString(key); }

std::optional<QString> SessionPersistenceService::getUserId() const { return text(userIdKey); }
// The fallback covers only a missing key: a stored value that is neither true nor false makes
// getBool throw.
bool SessionPersistenceService::getIsAdmin() const { return m_preferences.getBool(isAdminKey).value_or(false); }
std::optional<QString> SessionPersistenceService::getSiteId() const { return text(siteIdKey); }
std::optional<QString> SessionPersistenceService::getAccountId() const { return text(accountIdKey); }
std::optional<QString> SessionPersistenceService::getRegisterId() const { return text(registerIdKey); }
bool SessionPersistenceService::getRememberSession() const
{
    // Because a missing choice counts as remembered, checkAndClearIfTerminated drops a session
    // only after an explicit false.
    return m_preferences.getBool(rememberMeKey).value_or(true);
}

void SessionPersistenceService::saveText(const QString& key, const std::optional<QString>& value)
{
    // None removes the key instead of storing empty text, so the getter answers none afterwards.
    if (value)
        m_preferences.setString(key, *value);
    else
        m_preferences.remove(key);
}

void SessionPersistenceService::saveUserId(const std::optional<QString>& id)
{
    if (id) {
        m_preferences.setString(userIdKey, *id);
        return;
    }
    // The flag and the time belong to the user who leaves; left behind, they would be read as the
    // next user's. The site, account and register stay.
    m_preferences.removeAll({userIdKey, isAdminKey, lastBackgroundKey});
}

void SessionPersistenceService::saveIsAdmin(bool admin) { m_preferences.setBool(isAdminKey, admin); }
void SessionPersistenceService::saveSiteId(const std::optional<QString>& id) { saveText(siteIdKey, id); }
void SessionPersistenceService::saveAccountId(const std::optional<QString>& id) { saveText(accountIdKey, id); }
void SessionPersistenceService::saveRegisterId(const std::optional<QString>& id) { saveText(registerIdKey, id); }
void SessionPersistenceService::setRememberSession(bool remember) { m_preferences.setBool(rememberMeKey, remember); }

void SessionPersistenceService::log(const QString& message, std::optional<QJsonObject> data) const
{
    m_logger.log(kPersistenceTag, message, std::move(data));
}

void SessionPersistenceService::storeNow()
{
    // The clock counts microseconds and the key holds milliseconds: 5,000,999 is stored as 5000.
    m_preferences.setInt(lastBackgroundKey, m_clock.nowMicros() / 1000);
}

void SessionPersistenceService::markAppBackgrounded()
{
    if (!m_preferences.contains(userIdKey))
        return;
    storeNow();
    log(QStringLiteral("Background timestamp saved"));
}

void SessionPersistenceService::seedBackgroundTimestampIfMissing()
{
    // A time already stored is kept, so calling this again does not restart the grace period.
    if (!m_preferences.contains(userIdKey) || m_preferences.contains(lastBackgroundKey))
        return;
    try {
        storeNow();
    } catch (...) {
        // Not waited for by the sign-in: a failed seed only means the next check drops the session.
    }
    log(QStringLiteral("Seeded missing background timestamp"));
}

bool SessionPersistenceService::checkAndClearIfTerminated()
{
    if (!m_preferences.contains(userIdKey))
        return false;
    // The remember choice is looked at before the time, so a remembered session is kept however
    // old its background time is.
    if (getRememberSession()) {
        log(QStringLiteral("Kept session, left to the sign-in service"));
        return false;
    }
    const std::optional<qint64> backgroundMs = m_preferences.getInt(lastBackgroundKey);
    if (!backgroundMs) {
        log(QStringLiteral("Non-remembered session missing background timestamp, clearing"));
        clearAll();
        return true;
    }
    const qint64 ageMs = m_clock.nowMicros() / 1000 - *backgroundMs;
    const QJsonObject data{{"ageSeconds", static_cast<qint64>(ageMs / 1000)},
                           {"timeoutSeconds", static_cast<qint64>(backgroundGrace.count())}};
    // The limit itself counts as expired: with 100000 stored, a check at 159999 gives an age of
    // 59999 and keeps the session, while one at 160000 gives 60000 and clears it.
    if (ageMs < std::chrono::milliseconds(backgroundGrace).count()) {
        log(QStringLiteral("Non-remembered session in grace window"), data);
        return false;
    }
    log(QStringLiteral("Non-remembered session expired"), data);
    clearAll();
    return true;
}

void SessionPersistenceService::clearAll()
{
    m_preferences.removeAll({userIdKey, isAdminKey, siteIdKey, accountIdKey, registerIdKey, lastBackgroundKey});
}

void SessionPersistenceService::startObserving(AppLifecycle& lifecycle)
{
    const auto record = [this] {
        try {
            markAppBackgrounded();
        } catch (...) {
            // Nobody waits for this write; the next check treats the session as never backgrounded.
        }
    };
    // The lifecycle is the context object, so the connections end with it. The lambda holds
    // `this`, so the service has to live for as long as the lifecycle can emit.
    QObject::connect(&lifecycle, &AppLifecycle::paused, &lifecycle, record);
    QObject::connect(&lifecycle, &AppLifecycle::exitRequested, &lifecycle, record);
    log(QStringLiteral("Lifecycle listener started"));
}

}  // namespace brelvo
