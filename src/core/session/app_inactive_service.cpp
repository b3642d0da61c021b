/*
 * Turns idle time, input and the window's pause and resume into session changes, made through the
 * provider container. The idle detector calls onIdle() or markActive(), and the signals of
 * AppLifecycle call onPause() or onResume(). Going idle raises the inactive flag and may sign the
 * staff member out; activity lowers it and, after an idle spell, asks for fresh data. A resume
 * that follows a pause also checks whether the session has ended, and clears the staff and user
 * ids if so.
 */
#include "core/session/app_inactive_service.h"

#include "core/app_tasks.h"
#include "core/audit/audit_service.h"
#include "core/session/auth_providers.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/session/session_persistence_service.h"
#include "core/sync/refresh_requests.h"
#include "core/sync/sync_wake.h"
#include "utils/debug_logger_service.h"
#include "utils/idle_detector.h"
#include "utils/logging_providers.h"

#include <QJsonObject>

namespace brelvo {

namespace {
const QString kInactiveTag = QStringLiteral("AppLifecycle");
const QString kBackgroundResume = QStringLiteral("background resume");
const QJsonObject kTimeoutData{{"timeoutSeconds", static_cast<qint64>(AppInactiveService::timeout.count())}};
}  // namespace

AppInactiveService::AppInactiveService(ProviderContainer& container, AppLifecycle& lifecycle, QObject* parent)
    : QObject(parent), m_container(container)
{
    connect(&lifecycle, &AppLifecycle::resumed, this, &AppInactiveService::onResume);
    connect(&lifecycle, &AppLifecycle::paused, this, &AppInactiveService::onPause);
    m_detector = std::make_unique<IdleDetector>(
        m_container.read(clockProvider), timeout, [this] { onIdle(); },
        [this] { markActive(QStringLiteral("user interaction")); });
    m_detector->start();
    m_container.read(debugLoggerProvider).log(kInactiveTag, QStringLiteral("Inactive detector initialized"), kTimeoutData);
}

// Defined here, where IdleDetector is a complete type, as the unique_ptr needs in order to delete
// it.
AppInactiveService::~AppInactiveService() = default;

void AppInactiveService::onIdle()
{
    m_container.read(appIsInactiveProvider.notifier()).set(true);
    m_container.read(debugLoggerProvider).log(kInactiveTag, QStringLiteral("App became INACTIVE (idle)"), kTimeoutData);
    const auto& site = m_container.read(currentSiteProvider);
    // A site that has no value yet, or none chosen, is treated like one where staff need not
    // identify themselves: nobody is signed out.
    const std::optional<Site>* loaded = site.valueOrNull();
    if (!loaded || !*loaded || !(*loaded)->staffMustIdentify())
        return;
    CurrentStaffId& staff = m_container.read(currentStaffIdProvider.notifier());
    // Logged while the staff id is still set, and only if there is one. The details come out as
    // reason "timeout" and timeoutSeconds 120.
    if (m_container.read(currentStaffIdProvider)) {
        QJsonObject details{{"reason", "timeout"}};
        for (auto it = kTimeoutData.begin(); it != kTimeoutData.end(); ++it)
            details.insert(it.key(), it.value());
        try {
            m_container.read(auditServiceProvider).logEvent(AuditAction::staffLogout, details);
        } catch (...) {
            // The sign-out below happens whether or not the trail took the event.
        }
    }
    staff.set(std::nullopt, true);
}

void AppInactiveService::markActive(const QString& reason)
{
    // Read before the flag is lowered, or the change would be lost. Ordinary input while active
    // asks for no refresh, but a return after ten seconds in the background does, although the app
    // had not gone idle.
    const bool wasInactive = m_container.read(appIsInactiveProvider);
    m_container.read(appIsInactiveProvider.notifier()).set(false);
    if (wasInactive || reason == kBackgroundResume) {
        m_container.read(refreshRequestsProvider).request();
        m_container.read(syncWakeProvider).now();
    }
    m_container.read(debugLoggerProvider).log(kInactiveTag, QStringLiteral("App became ACTIVE"), QJsonObject{{"reason", reason}});
}

void AppInactiveService::onPause()
{
    // Set before the call that can throw, so the next resume is still handled if the marking
    // fails.
    m_backgrounded = true;
    try {
        m_container.read(sessionPersistenceServiceProvider).markAppBackgrounded();
    } catch (...) {
        // The next check then treats the session as never backgrounded.
    }
}

void AppInactiveService::onResume()
{
    // AppLifecycle also reports a resume when the application merely regains focus; without an
    // earlier pause there is nothing to check.
    if (!m_backgrounded)
        return;
    markActive(kBackgroundResume);
    bool dropped = false;
    try {
        dropped = m_container.read(sessionPersistenceServiceProvider).checkAndClearIfTerminated();
    } catch (...) {
        // A check that fails leaves the staff member and the user signed in.
        dropped = false;
    }
    if (dropped) {
        m_container.read(currentStaffIdProvider.notifier()).set(std::nullopt, true);
        m_container.read(currentUserIdProvider.notifier()).set(std::nullopt);
        m_container.read(debugLoggerProvider)
            .log(QStringLiteral("SessionPersist"), QStringLiteral("Session expired on resume - in-memory state cleared"));
    }
    // Handed to the app's tasks because this slot does not await; skipped when there is no
    // provider.
    if (AwsCredentialProvider* credentials = boundCredentialProvider(m_container))
        m_container.read(appTasksProvider).start(credentials->refreshIfStale());
    m_backgrounded = false;
}

}  // namespace brelvo
