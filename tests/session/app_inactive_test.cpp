#include "session_fixture.h"


#include "core/session/app_inactive_service.h"
#include "core/session/app_lifecycle.h"
#include "core/audit/audit_service.h"
#include "core/audit/audit_sync_repository.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "base/di/provider_container.h"
#include "core/sync/refresh_requests.h"
#include "core/sync/sync_wake.h"
#include "utils/logging_providers.h"

#include "recording_audit.h"
#include "run_task.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

Site siteWith(bool pickStaff, bool requireStaffAuth)
{
    Site site;
    site.id = QStringLiteral("s1");
    site.accountId = QStringLiteral("a1");
    site.name = QStringLiteral("Harbour Cafe");
    site.pickStaff = pickStaff;
    site.requireStaffAuth = requireStaffAuth;
    return site;
}

class AppInactiveTest : public ::testing::Test {
protected:
    test::SessionDevice device;
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::shared_ptr<test::CountingWake> wake = std::make_shared<test::CountingWake>();
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
    QWidget window;
    QWidget* plain = nullptr;   // no mouse tracking
    QLineEdit* field = nullptr;
    std::unique_ptr<ProviderContainer> container;

    // `trail` replaces the recording double with the trail proper and what it needs.
    void start(Site site, std::vector<Override> trail = {})
    {
        auto* layout = new QVBoxLayout(&window);
        plain = new QWidget(&window);
        plain->setMinimumSize(200, 60);
        field = new QLineEdit(&window);
        layout->addWidget(plain);
        layout->addWidget(field);
        window.resize(300, 160);
        window.show();
        window.activateWindow();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        lifecycle->watch(&window);
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&device.clock))),
            debugLoggerProvider.overrideWithValue(test::lent(&device.logger)),
            sessionPersistenceServiceProvider.overrideWithValue(test::lent(&device.persistence)),
            syncWakeProvider.overrideWithValue(std::static_pointer_cast<SyncWake>(wake)),
            appLifecycleProvider.overrideWithValue(lifecycle),
            currentSiteStreamProvider.overrideWithValue(std::optional<Site>(std::move(site))),
        };
        if (trail.empty())
            overrides.push_back(auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)));
        for (Override& more : trail)
            overrides.push_back(std::move(more));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(sessionBookkeepingProvider);
        subscriptions.push_back(container->listen(currentSiteProvider, [](const auto&) {}));
        subscriptions.push_back(container->listen(refreshRequestProvider, [this](int) { ++refreshes; }));
        container->read(appInactiveServiceProvider);
        EXPECT_TRUE(device.logged(QStringLiteral("Inactive detector initialized")));
    }

    bool inactive() const { return container->read(appIsInactiveProvider); }

    int refreshes = 0;
    std::vector<ProviderSubscription> subscriptions;
};

TEST_F(AppInactiveTest, TwoQuietMinutesSignTheStaffMemberOutOnceWithATimeoutEvent)
{
    start(siteWith(true, false));
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("mia"));
    device.clock.advance(119s);
    EXPECT_FALSE(inactive());
    device.clock.advance(1s);
    EXPECT_TRUE(inactive());
    EXPECT_EQ(container->read(currentStaffIdProvider), std::nullopt);
    ASSERT_EQ(audit->events.size(), 1u);   // the timeout event, not a manual sign-out as well
    EXPECT_EQ(audit->events[0].action, AuditAction::staffLogout);
    EXPECT_EQ(audit->events[0].details, (QJsonObject{{"reason", "timeout"}, {"timeoutSeconds", 120}}));

    // Back at the till: fresh data and a sync wake at once.
    QTest::mouseMove(window.windowHandle(), QPoint(20, 20));
    EXPECT_FALSE(inactive());
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(wake->wakes, 1);
}

TEST_F(AppInactiveTest, TheIdleSignOutQueuesOneTimeoutEventThroughTheTrail)
{
    QTemporaryDir folder;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(folder.filePath("brelvo-local.db"));
    auto log = std::make_shared<LocalEventLog>(*database, device.clock);
    AppUser user;
    user.id = QStringLiteral("u1");
    start(siteWith(true, false), {localEventLogProvider.overrideWithValue(log),
                                  currentUserProvider.overrideWithValue(std::optional<AppUser>(user))});
    container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    subscriptions.push_back(container->listen(currentUserProvider, [](const auto&) {}));
    ASSERT_TRUE(test::waitUntil([&] { return container->read(currentUserProvider).hasValue(); }, 5s));
    subscriptions.push_back(registerListenedRepository(*container, container->read(syncCoordinatorProvider),
                                                       AuditSyncRepository::entityType, auditSyncRepositoryProvider));

    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("mia"));
    device.clock.advance(120s);
    // The staff name is read once the staff list has loaded.
    ASSERT_TRUE(test::waitUntil([&] { return log->getPendingCount() > 0; }, 5s));
    const QList<SyncEvent> queued = log->getPending(QStringLiteral("s1"), AuditSyncRepository::entityType);
    ASSERT_EQ(queued.size(), 1);
    const AuditEvent event = AuditEvent::fromJson(queued[0].data);
    EXPECT_EQ(event.action, AuditAction::staffLogout);
    EXPECT_EQ(event.actorId, QStringLiteral("STAFF#mia"));
    EXPECT_EQ(event.metadata, (QJsonObject{{"reason", "timeout"}, {"timeoutSeconds", 120}}));
}

TEST_F(AppInactiveTest, ASiteThatDoesNotLockTheTillKeepsItsStaffMember)
{
    start(siteWith(false, false));
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("mia"));
    device.clock.advance(120s);
    EXPECT_TRUE(inactive());
    EXPECT_EQ(container->read(currentStaffIdProvider), QStringLiteral("mia"));
    EXPECT_TRUE(audit->events.empty());
}

TEST_F(AppInactiveTest, HoverTouchAndTypingEachCountAsInputAndTheFieldKeepsTheCharacter)
{
    start(siteWith(false, true));
    ASSERT_FALSE(plain->hasMouseTracking());
    const QPoint overPlain = plain->mapTo(&window, plain->rect().center());
    // Qt 6.4 registers the device but never frees it; it unregisters itself as it goes.
    const std::unique_ptr<QPointingDevice> ownedTouchscreen(QTest::createTouchDevice());
    QPointingDevice* touchscreen = ownedTouchscreen.get();

    const std::vector<std::pair<const char*, std::function<void()>>> inputs{
        {"hover", [&] { QTest::mouseMove(window.windowHandle(), overPlain); }},
        {"touch", [&] {
             QTest::touchEvent(window.windowHandle(), touchscreen).press(0, overPlain);
             QTest::touchEvent(window.windowHandle(), touchscreen).release(0, overPlain);
         }},
        {"key", [&] { QTest::keyClick(window.windowHandle(), Qt::Key_K); }},
    };
    for (const auto& [name, input] : inputs) {
        device.clock.advance(120s);
        ASSERT_TRUE(inactive()) << name;
        input();
        EXPECT_FALSE(inactive()) << name;
        // The quiet spell starts again from the input.
        device.clock.advance(119s);
        EXPECT_FALSE(inactive()) << name;
    }
    EXPECT_EQ(field->text(), QStringLiteral("k"));
    EXPECT_TRUE(audit->events.empty());   // nobody was signed in
}

TEST_F(AppInactiveTest, ReturningFromTheBackgroundRefreshesAndChecksTheSessionButRegainingFocusDoesNot)
{
    start(siteWith(true, false));
    device.persistence.saveUserId(QStringLiteral("u1"));
    container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
    device.persistence.setRememberSession(false);
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("mia"));

    // Focus lost and regained: a resume with no pause before it does nothing.
    lifecycle->deactivate();
    lifecycle->resume();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(wake->wakes, 0);

    // Minimised for half a minute: still signed in, but fresh data is asked for.
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(container->read(appInactiveServiceProvider).backgrounded());
    device.clock.advance(30s);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(container->read(appInactiveServiceProvider).backgrounded());
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(wake->wakes, 1);
    EXPECT_EQ(container->read(currentUserIdProvider), QStringLiteral("u1"));

    // Minimised for a minute: the session that was not remembered is gone.
    window.setWindowState(Qt::WindowMinimized);
    device.clock.advance(60s);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(container->read(currentUserIdProvider), std::nullopt);
    EXPECT_EQ(container->read(currentStaffIdProvider), std::nullopt);
    EXPECT_TRUE(audit->events.empty());
    EXPECT_TRUE(device.logged(QStringLiteral("Session expired on resume - in-memory state cleared")));
}

}  // namespace
