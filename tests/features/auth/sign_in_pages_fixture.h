/*
 * Builds a window that tests drive like a user. start() creates the API client, credential
 * provider, router, container and view in that order, then shows the window; go() changes the
 * route and pumps events so that shown() can find the new screen. held() and hold() read and write
 * the same container the screens were registered with, which is how tests set up a page's state
 * and check what it left behind. The container borrows its objects, so the order in which the
 * members are declared decides what outlives what.
 */
#pragma once

// The signed-out pages as the application shows them: the auth module's screens in a router view
// over the fake sign-in service, with the session's holders, a fake clock and a recording audit.

#include "fake_clock.h"
#include "fake_sign_in_service.h"
#include "recording_audit.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/snack_bar.h"
#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/current_session.h"
#include "core/session/secure_session_storage.h"
#include "core/session/session_persistence_service.h"
#include "core/storage/device_preferences.h"
#include "features/auth/auth_module.h"
#include "features/auth/services/sign_in_holders.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"
#include "utils/debug_logger_service.h"
#include "utils/logging_providers.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace brelvo::test {

// The deleter does nothing, so dropping the last copy leaves the object alone. Nothing is kept
// alive either: the object must outlast every copy.
template <typename T>
std::shared_ptr<T> lent(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

class SignInPages : public testing::Test {
protected:
    static inline const QString kSam = QStringLiteral("sam@harbourcafe.nz");
    static inline const QString kPassword = QStringLiteral("Kereru-Flat-White-81");

    // This body runs before the members are destroyed, so the messenger key lets go of `root`
    // while the window still exists.
    ~SignInPages() override { appMessengerKey.install(nullptr); }

    // `base` stands in for the fake's own address (a relay in front of it, say); `more` adds
    // overrides of the test's own.
    void start(QString base = {}, std::chrono::milliseconds deadline = std::chrono::seconds(5),
               std::vector<Override> more = {})
    {
        api = std::make_unique<AuthApiClient>(base.isEmpty() ? service.baseAddress() : base, deadline);
        provider = std::make_unique<AwsCredentialProvider>(*api, storage, clock);
        router = std::make_unique<Router>(appRouteTable(), RedirectFunction{}, notFoundScreen);
        // The clock and the audit are cast so that lent() yields a pointer to the interface type
        // rather than to the fake.
        std::vector<Override> overrides({
            authApiClientProvider.overrideWithValue(lent(api.get())),
            awsCredentialProviderProvider.overrideWithValue(lent(provider.get())),
            devicePreferencesProvider.overrideWithValue(lent(&preferences)),
            sessionPersistenceServiceProvider.overrideWithValue(lent(&persistence)),
            debugLoggerProvider.overrideWithValue(lent(&logger)),
            clockProvider.overrideWithValue(lent(static_cast<Clock*>(&clock))),
            auditServiceProvider.overrideWithValue(lent(static_cast<AuditService*>(&audit))),
            appRouterProvider.overrideWithValue(lent(router.get())),
        });
        // The test's entries go last: SignUpRoad passes a second entry for
        // sessionPersistenceServiceProvider and counts on it replacing the one above.
        for (Override& extra : more)
            overrides.push_back(std::move(extra));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        authModule.registerScreens(registry, *container);
        view = std::make_unique<RouterView>(*container, registry, &root);
        root.resize(720, 820);
        view->resize(720, 820);
        root.show();
        view->setRouter(router.get());
        appMessengerKey.install(&root);
    }

    void go(const QString& location)
    {
        router->go(location);
        settle();
    }
    static void settle()
    {
        // Several rounds let work posted by one round be handled in the next. A reply that has not
        // arrived yet is not waited for; waitFor() is for that.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }
    // The shown screen of that type, or none.
    template <typename W>
    W* shown() const
    {
        for (W* widget : root.findChildren<W*>())
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    template <typename Condition>
    static bool waitFor(Condition condition)
    {
        // Eight seconds is longer than start()'s default deadline of five, so a request that runs
        // into that deadline can still show its failure in time.
        return QTest::qWaitFor([&] { return condition(); }, 8000);
    }
    // Returns a copy, so read again after a change.
    template <typename Holder>
    auto held(const NotifierProvider<Holder>& holder) const
    {
        return container->read(holder);
    }
    template <typename Holder, typename Value>
    void hold(const NotifierProvider<Holder>& holder, Value&& value)
    {
        setHeld(*container, holder, std::forward<Value>(value));
    }
    // The texts of the snack bars shown over the window.
    QStringList snackBars() const
    {
        QStringList texts;
        for (SnackBar* bar : root.findChildren<SnackBar*>())
            if (bar->isVisible())
                texts << bar->text();
        return texts;
    }
    int eventsOf(AuditAction action) const
    {
        int count = 0;
        for (const RecordedEvent& event : audit.events)
            count += event.action == action ? 1 : 0;
        return count;
    }

    // Declared first because the service, logger and persistence below are built from it.
    FakeClock clock;
    FakeSignInService service{clock};
    QString samId = service.addUser(kSam, kPassword);
    MemorySessionStorage storage;
    QTemporaryDir folder;
    DevicePreferences preferences{folder.filePath(QStringLiteral("prefs.ini"))};
    DebugLoggerService logger{clock};
    SessionPersistenceService persistence{preferences, logger, clock};
    RecordingAudit audit;
    std::unique_ptr<AuthApiClient> api;
    std::unique_ptr<AwsCredentialProvider> provider;
    std::unique_ptr<Router> router;
    std::unique_ptr<ProviderContainer> container;
    ScreenRegistry registry;
    QWidget root;
    // Also a child of `root`. Declared after it, the view is destroyed first and leaves the
    // parent's list, so it is not deleted twice.
    std::unique_ptr<RouterView> view;
};

}  // namespace brelvo::test
