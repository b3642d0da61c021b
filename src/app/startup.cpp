#include "startup.h"

#include "app/feature_modules.h"
#include "app/my_app.h"
#include "app/probe_loop.h"
#include "app/startup_failure_page.h"
#include "app/startup_splash.h"
#include "common_widgets/panel_prefs.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/widget_clock.h"
#include "base/async/start_detached.h"
#include "core/session/app_inactive_service.h"
#include "core/session/app_lifecycle.h"
#include "core/audit/audit_sync_repository.h"
#include "core/session/auth_providers.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff.h"
#include "core/session/current_user.h"
#include "core/storage/device_preferences.h"
#include "core/session/session_persistence_service.h"
#include "core/session/secure_session_storage_impl.h"
#include "core/storage/local_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/pending_sync_provider.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_wake.h"
#include "features/auth/services/authentication_service.h"
#include "features/customers/data/loyalty_sync_repositories.h"
#include "features/customers/data/voucher_issue_sync_repository.h"
#include "features/food_safety/data/form_entry_sync_repository.h"
#include "features/food_safety/services/follow_up_tasks.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/print/services/email/receipt_email_queue.h"
#include "features/settings/data/staff_time_sync_repository.h"
#include "utils/debug_logger_service.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QLayout>
#include <QVBoxLayout>

namespace brelvo {

Startup::Startup(QWidget* view, Clock& clock, FeatureModules modules)
    : m_view(view), m_clock(clock), m_modules(std::move(modules))
{
    installWidgetClock(view, clock);
    // Steps that belong to later subsystems join this list at their own number, in this order.
    m_steps = {
        {1, [this]() -> QCoro::Task<void> { m_splash = co_await StartupSplash::show(m_view, m_clock); }},
        {2, [this]() -> QCoro::Task<void> { m_database = co_await LocalDatabase::getInstance(); }},
        {3, [this]() -> QCoro::Task<void> {
             // The other local repositories of this step join it as their subsystems arrive.
             m_eventLog = std::make_shared<LocalEventLog>(m_database->database(), m_clock);
             m_openedRepositories.clear();   // a step tried again opens them anew
             for (const FeatureModule* module : m_modules) {
                 if (module->openLocalRepositories)
                     co_await module->openLocalRepositories(m_database->database(), m_clock, m_openedRepositories);
             }
         }},
        {4, []() -> QCoro::Task<void> { StartupSplash::step(0.55, 0.75); co_return; }},
        {5, [this]() -> QCoro::Task<void> {
             m_preferences = std::shared_ptr<DevicePreferences>(DevicePreferences::open());
             PanelPrefs::setShared(PanelPrefs::fromShared(m_preferences));
             co_return;
         }},
        {6, [this]() -> QCoro::Task<void> {
             // The repositories over named stores, created without waiting for anything.
             m_storeRepositories.clear();
             callModules<&FeatureModule::createStoreRepositories>(m_modules, m_database->database(), m_clock,
                                                                  m_storeRepositories);
             co_return;
         }},
        {7, [this]() -> QCoro::Task<void> {
             // Before the container, so that the steps up to it can log; the container takes this one.
             m_debugLogger = std::make_shared<DebugLoggerService>(m_clock);
             co_return;
         }},
        {8, [this]() -> QCoro::Task<void> {
             m_lifecycle = std::make_unique<AppLifecycle>();
             m_lifecycle->watch(m_view->window());
             m_sessionPersistence = std::make_unique<SessionPersistenceService>(*m_preferences, *m_debugLogger, m_clock);
             m_sessionPersistence->checkAndClearIfTerminated();
             m_sessionPersistence->startObserving(*m_lifecycle);
             co_return;
         }},
        {9, [this]() -> QCoro::Task<void> {
             m_authApi = std::make_unique<AuthApiClient>();
             auto storage = std::make_unique<SecureSessionStorageImpl>();
             // Staff must know that this device will forget the sign-in when it restarts. It goes
             // after its time like any message: kept, it sat over every page and held back the
             // messages queued behind it until someone pressed OK.
             QObject::connect(storage.get(), &SecureSessionStorageImpl::credentialStoreUnavailable, m_view,
                              [view = m_view](const QString& message) {
                                  SnackBar::showOn(view, message)->withAction(QObject::tr("OK"));
                              });
             m_sessionStorage = std::move(storage);
             m_credentials = std::make_unique<AwsCredentialProvider>(*m_authApi, *m_sessionStorage, m_clock,
                                                                     AwsCredentialProvider::defaultHeadroom);
             co_await m_credentials->restore();   // handles its own failures
         }},
        {10, []() -> QCoro::Task<void> {
             StartupSplash::step(0.8, 0.95);
             co_return;
         }},
        {11, [this]() -> QCoro::Task<void> {
             const std::optional<QString> storedUser = m_sessionPersistence->getUserId();
             if (!storedUser)
                 co_return;
             const std::optional<AuthApiSession>& session = m_credentials->session();
             const QJsonValue sessionUser = session && session->user ? session->user->value("id") : QJsonValue();
             if (session && (!sessionUser.isString() || sessionUser.toString() == *storedUser))
                 co_return;   // a session without a user id keeps the stored keys
             m_debugLogger->log(QStringLiteral("SessionPersist"),
                                session ? QStringLiteral("Stored session is another user's, clearing")
                                        : QStringLiteral("Persisted user has no broker session to resume, clearing"));
             m_sessionPersistence->clearAll();
         }},
        {12, [this]() -> QCoro::Task<void> {
             // The stored flag is only a mirror: the operator flag that grants comes from the session.
             const std::optional<QString> site = m_sessionPersistence->getSiteId();
             const bool admin = m_credentials->session() && m_credentials->session()->admin;
             if (site && !admin)
                 startDetached(m_credentials->rescopeToSite(*site));
             co_return;
         }},
        {13, [this]() -> QCoro::Task<void> {
             // Failed providers stay failed until invalidated; the overrides of the values built
             // above join this list as their subsystems arrive.
             // Start-up owns these; the container only lends them out.
             const auto lent = [](auto* object) {
                 return std::shared_ptr<std::remove_pointer_t<decltype(object)>>(object, [](auto*) {});
             };
             std::vector<Override> overrides{debugLoggerProvider.overrideWithValue(m_debugLogger),
                                             sessionPersistenceServiceProvider.overrideWithValue(lent(m_sessionPersistence.get())),
                                             awsCredentialProviderProvider.overrideWithValue(lent(m_credentials.get())),
                                             authApiClientProvider.overrideWithValue(lent(m_authApi.get())),
                                             devicePreferencesProvider.overrideWithValue(m_preferences),
                                             clockProvider.overrideWithValue(lent(&m_clock)),
                                             appLifecycleProvider.overrideWithValue(lent(m_lifecycle.get())),
                                             localEventLogProvider.overrideWithValue(m_eventLog)};
             // The modules' screens join the shell's own in the one registry.
             overrides.push_back(screenRegistryProvider.overrideWith(
                 [modules = m_modules](Ref& ref) { return makeModuleScreenRegistry(ref.container(), modules); }));
             overrides.insert(overrides.end(), m_openedRepositories.begin(), m_openedRepositories.end());
             overrides.insert(overrides.end(), m_storeRepositories.begin(), m_storeRepositories.end());
             callModules<&FeatureModule::addOverrides>(m_modules, overrides);
             m_container = std::make_unique<ProviderContainer>(std::move(overrides), &m_asyncErrorLogger);
             co_return;
         }},
        {14, [this]() -> QCoro::Task<void> {
             m_container->read(sessionBookkeepingProvider);
             co_return;
         }},
        {15, [this]() -> QCoro::Task<void> {
             // Kept for the life of the process, in this order.
             m_keptAlive.push_back(m_container->listen(currentSiteStreamProvider, [](const auto&) {}));
             m_keptAlive.push_back(m_container->listen(currentSiteProvider, [](const auto&) {}));
             m_keptAlive.push_back(m_container->listen(currentStaffStreamProvider, [](const auto&) {}));
             m_keptAlive.push_back(m_container->listen(currentUserProvider, [](const auto&) {}));
             // The features' own (the cart, the product refresh ticker, the till's filter) come
             // between the user and the pending count.
             callModules<&FeatureModule::keepAlive>(m_modules, *m_container, m_keptAlive);
             // The connectivity mark's snapshots keep counting while no screen shows the mark.
             m_keptAlive.push_back(m_container->listen(pendingSyncProvider, [](const auto&) {}));
             m_keptAlive.push_back(m_container->listen(appInactiveServiceProvider, [](const auto&) {}));
             co_return;
         }},
        {16, [this]() -> QCoro::Task<void> {
             // The credential provider has already dropped the session; this ends the rest of it.
             QObject::connect(m_credentials.get(), &AwsCredentialProvider::onSessionInvalid, m_credentials.get(),
                              [this](const std::optional<QString>& reason) {
                                  QJsonObject data;
                                  data.insert(QStringLiteral("reason"), reason.value_or(QStringLiteral("unspecified")));
                                  m_debugLogger->log(QStringLiteral("Session"),
                                                     QStringLiteral("Broker declared the session invalid, signing out"),
                                                     data);
                                  startDetached(m_container->read(authenticationServiceProvider).signOut());
                              });
             co_return;
         }},
        {17, [this]() -> QCoro::Task<void> {
             // The feature modules register their entity types' repositories.
             SyncCoordinator& coordinator = m_container->read(syncCoordinatorProvider);
             callModules<&FeatureModule::registerEntityTypes>(m_modules, *m_container, coordinator, m_keptAlive);
             co_return;
         }},
        {18, [this]() -> QCoro::Task<void> {
             // The features' leftovers of older queues, now and whenever another site is opened.
             callModules<&FeatureModule::queueLeftovers>(m_modules, *m_container);
             m_keptAlive.push_back(m_container->listen(
                 currentSiteIdProvider, [this](const std::optional<QString>& before, const std::optional<QString>& now) {
                     if (now && now != before)
                         callModules<&FeatureModule::queueLeftovers>(m_modules, *m_container);
                 }));
             co_return;
         }},
        {19, [this]() -> QCoro::Task<void> {
             // The later registrations, in this order, as their subsystems arrive.
             SyncCoordinator& coordinator = m_container->read(syncCoordinatorProvider);
             m_keptAlive.push_back(registerListenedRepository(*m_container, coordinator,
                                                              LaybyPaymentSyncRepository::entityType,
                                                              laybyPaymentSyncRepositoryProvider));
             m_keptAlive.push_back(registerListenedRepository(*m_container, coordinator,
                                                              VoucherIssueSyncRepository::entityType,
                                                              voucherIssueSyncRepositoryProvider));
             m_keptAlive.push_back(registerListenedRepository(*m_container, coordinator, ReceiptEmailQueue::entityType,
                                                              receiptEmailQueueProvider));
             m_keptAlive.push_back(registerListenedRepository(*m_container, coordinator,
                                                              StaffTimeSyncRepository::entityType,
                                                              staffTimeSyncRepositoryProvider));
             // Audit events are never given up: each stays queued until the table has it.
             m_keptAlive.push_back(registerListenedRepository(*m_container, coordinator, AuditSyncRepository::entityType,
                                                              auditSyncRepositoryProvider, true));
             m_keptAlive.push_back(registerListenedRepository(*m_container, coordinator, LoyaltySyncRepository::entityType,
                                                              loyaltySyncRepositoryProvider));
             m_keptAlive.push_back(registerListenedRepository(*m_container, coordinator,
                                                              FormEntrySyncRepository::entityType,
                                                              formEntrySyncRepositoryProvider));
             m_keptAlive.push_back(registerListenedRepository(*m_container, coordinator, FollowUpTaskSync::entityType,
                                                              followUpTaskSyncProvider));
             co_return;
         }},
        {20, [this]() -> QCoro::Task<void> {
             // Filed records whose queued change was lost, now and whenever another site is opened.
             callModules<&FeatureModule::ticketLeftovers>(m_modules, *m_container);
             m_keptAlive.push_back(m_container->listen(
                 currentSiteIdProvider, [this](const std::optional<QString>& before, const std::optional<QString>& now) {
                     if (now && now != before)
                         callModules<&FeatureModule::ticketLeftovers>(m_modules, *m_container);
                 }));
             co_return;
         }},
        {21, [this]() -> QCoro::Task<void> {
             // Building the order queue registers "cart" as never given up; the flush moves the
             // older store's writes across and drains.
             startDetached(m_container->read(cartRemoteSyncQueueProvider).flushPending());
             co_return;
         }},
        {22, [this]() -> QCoro::Task<void> {
             startDetached(m_container->read(syncCoordinatorProvider).reconcile());
             co_return;
         }},
        {23, [this]() -> QCoro::Task<void> {
             // Every cloud call from here on tells the shared online state how it went; the
             // container's own clients report to it already.
             m_authApi->reportTo(m_container->read(connectivityReporterProvider));
             // Steps 24 to 26 (resume, end of idle, going offline) are the loop's own listeners.
             m_probeLoop = std::make_unique<ProbeLoop>(*m_container, *m_lifecycle);
             m_probeLoop->start();
             co_return;
         }},
        {27, [this]() -> QCoro::Task<void> {
             m_wakeTicks = startSyncWakeTicks(*m_container, m_clock);
             co_return;
         }},
        {28, [this]() -> QCoro::Task<void> {
             // The update check joins the refreshers here when it arrives.
             callModules<&FeatureModule::startRefreshers>(m_modules, *m_container, m_keptAlive);
             co_return;
         }},
        {29, [this]() -> QCoro::Task<void> {
             registerErrorHandlers(m_container->read(errorLoggerProvider));
             co_return;
         }},
        {30, [this]() -> QCoro::Task<void> { showRoot(); co_return; }},
    };
}

Startup::~Startup()
{
    // The interface reads the container: it goes first, while what it reads is whole.
    delete m_root;
}

QCoro::Task<void> Startup::run()
{
    while (m_next < m_steps.size()) {
        const Step& step = m_steps[m_next];
        if (m_trace)
            m_trace(step.number);
        std::exception_ptr failure;
        try {
            co_await step.run();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const QString details = ErrorLogger::errorText(failure);
            qCWarning(lcApp).noquote()
                << QStringLiteral("Start-up stopped at step %1: %2").arg(step.number).arg(details);
            showFailure(details);
            co_return;
        }
        ++m_next;
    }
}

void Startup::showFailure(const QString& details)
{
    if (m_splash)
        m_splash->hide();
    delete m_failure;
    m_failure = new StartupFailurePage(details, m_view);
    if (!m_view->layout())
        new QVBoxLayout(m_view);
    m_view->layout()->addWidget(m_failure);
    m_failure->show();
    QObject::connect(m_failure, &StartupFailurePage::tryAgain, m_failure, [this] {
        m_failure->hide();
        m_failure->deleteLater();   // it is still delivering its click
        m_failure = nullptr;
        if (m_splash)
            m_splash->QWidget::show();
        startDetached(run());
    });
    QObject::connect(m_failure, &StartupFailurePage::quit, m_failure, [this] { m_view->window()->close(); });
}

void Startup::showRoot()
{
    m_root = new MyApp(*m_container, m_view);
    m_view->layout()->addWidget(m_root);
    m_root->show();
    delete m_splash;   // its timer and its hold on the progress pair go with it
}

}  // namespace brelvo
