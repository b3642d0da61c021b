#pragma once

#include "app/feature_modules.h"
#include "app/my_app.h"
#include "app/startup_failure_page.h"
#include "app/startup_splash.h"
#include "base/clock.h"
#include "base/di/provider_container.h"
#include "utils/async_error_logger.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace brelvo {

class AppLifecycle;
class AuthApiClient;
class AwsCredentialProvider;
class DebugLoggerService;
class DevicePreferences;
class ProbeLoop;
class SecureSessionStorage;
class SessionPersistenceService;
class LocalDatabase;
class LocalEventLog;

// The application's start, once per process: the splash first, then storage, services and the
// background cycles, and finally the application root in the splash's place. What it creates
// lives until the process ends.
class Startup {
public:
    // The modules' hooks run from the steps that call for them.
    explicit Startup(QWidget* view, Clock& clock = Clock::system(), FeatureModules modules = featureModules());
    ~Startup();

    // Runs every step not yet finished, in order. When a step it waits for fails, the view shows
    // what failed with "Try again" (which resumes at that step) and "Quit".
    QCoro::Task<void> run();

    // Tests only: hears the number of each step as it begins.
    void setStepTrace(std::function<void(int)> trace) { m_trace = std::move(trace); }

    DebugLoggerService* debugLogger() const { return m_debugLogger.get(); }
    ProviderContainer* container() const { return m_container.get(); }
    MyApp* root() const { return m_root; }
    bool finished() const { return m_next == m_steps.size(); }

private:
    struct Step {
        int number;
        std::function<QCoro::Task<void>()> run;   // "waits": the next step begins once it completes
    };
    void showFailure(const QString& details);
    void showRoot();

    QWidget* m_view;
    Clock& m_clock;
    FeatureModules m_modules;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    std::function<void(int)> m_trace;

    QPointer<StartupSplash> m_splash;
    QPointer<StartupFailurePage> m_failure;
    LocalDatabase* m_database = nullptr;
    std::shared_ptr<LocalEventLog> m_eventLog;
    // The modules' local repositories of steps 3 and 6, bound to their providers at step 13.
    std::vector<Override> m_openedRepositories;
    std::vector<Override> m_storeRepositories;
    std::shared_ptr<DevicePreferences> m_preferences;
    std::shared_ptr<DebugLoggerService> m_debugLogger;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<SessionPersistenceService> m_sessionPersistence;
    std::unique_ptr<AuthApiClient> m_authApi;
    std::unique_ptr<SecureSessionStorage> m_sessionStorage;
    std::unique_ptr<AwsCredentialProvider> m_credentials;
    AsyncErrorLogger m_asyncErrorLogger;
    std::unique_ptr<ProviderContainer> m_container;   // start-up's, not the interface's
    // Go before the container they reach into.
    TimerHandle m_wakeTicks;
    std::vector<ProviderSubscription> m_keptAlive;
    std::unique_ptr<ProbeLoop> m_probeLoop;
    QPointer<MyApp> m_root;
};

}  // namespace brelvo
