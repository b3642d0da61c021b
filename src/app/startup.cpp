#include "startup.h"

#include "app/my_app.h"
#include "app/startup_failure_page.h"
#include "app/startup_splash.h"
#include "common_widgets/snack_bar.h"
#include "core/async/start_detached.h"
#include "core/auth_providers.h"
#include "core/secure_session_storage_impl.h"
#include "core/local_database.h"
#include "utils/console.h"
#include "utils/debug_logger_service.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include <QLayout>
#include <QVBoxLayout>

namespace brelvo {

Startup::Startup(QWidget* view, Clock& clock) : m_view(view), m_clock(clock)
{
    // Steps that belong to later subsystems join this list at their own number, in this order.
    m_steps = {
        {1, [this]() -> QCoro::Task<void> { m_splash = co_await StartupSplash::show(m_view, m_clock); }},
        {2, [this]() -> QCoro::Task<void> { m_database = co_await LocalDatabase::getInstance(); }},
        // 3: the eight local repositories over m_database, opened together.
        {4, [this]() -> QCoro::Task<void> { StartupSplash::step(0.55, 0.75); co_return; }},
        // 5: device preferences and the panel preferences read from them.
        // 6: the nine repositories over named stores, created without waiting.
        {7, [this]() -> QCoro::Task<void> {
             // Before the container, so that the steps up to it can log; the container takes this one.
             m_debugLogger = std::make_shared<DebugLoggerService>(m_clock);
             co_return;
         }},
        // 8: session persistence.
        {9, [this]() -> QCoro::Task<void> {
             m_authApi = std::make_unique<AuthApiClient>();
             auto storage = std::make_unique<SecureSessionStorageImpl>();
             // Staff must know that this device will forget the sign-in when it restarts.
             QObject::connect(storage.get(), &SecureSessionStorageImpl::credentialStoreUnavailable, m_view,
                              [view = m_view](const QString& message) {
                                  auto* notice = new SnackBar(view);
                                  QObject::connect(notice, &SnackBar::actionTriggered, notice, &QObject::deleteLater);
                                  notice->showMessage(message, QObject::tr("OK"));
                              });
             m_sessionStorage = std::move(storage);
             m_credentials = std::make_unique<AwsCredentialProvider>(*m_authApi, *m_sessionStorage, m_clock,
                                                                     AwsCredentialProvider::defaultHeadroom);
             co_await m_credentials->restore();   // handles its own failures
         }},
        {10, [this]() -> QCoro::Task<void> {
             StartupSplash::step(0.8, 0.95);
             registerCredentialProvider(m_credentials.get());
             co_return;
         }},
        // 11: stored-user check; 12: site scope.
        {13, [this]() -> QCoro::Task<void> {
             // Failed providers stay failed until invalidated; the overrides of the values built
             // above join this list as their subsystems arrive.
             // Start-up owns these; the container only lends them out.
             const auto lent = [](auto* object) {
                 return std::shared_ptr<std::remove_pointer_t<decltype(object)>>(object, [](auto*) {});
             };
             m_container = std::make_unique<ProviderContainer>(
                 std::vector<Override>{debugLoggerProvider.overrideWithValue(m_debugLogger),
                                       authApiClientProvider.overrideWithValue(lent(m_authApi.get())),
                                       awsCredentialProviderProvider.overrideWithValue(lent(m_credentials.get()))},
                 &m_asyncErrorLogger);
             co_return;
         }},
        // 14 to 28: bookkeeping, kept-alive providers, sync registrations, leftovers,
        // connectivity, lifecycle, wake timer and refreshers.
        {29, [this]() -> QCoro::Task<void> {
             registerErrorHandlers(m_container->read(errorLoggerProvider));
             co_return;
         }},
        {30, [this]() -> QCoro::Task<void> { showRoot(); co_return; }},
    };
}

Startup::~Startup()
{
    // In the app start-up lives as long as the process; a test's start-up must not leave its
    // provider registered behind it.
    if (registeredCredentialProvider() == m_credentials.get())
        registerCredentialProvider(nullptr);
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
            printToConsole(QStringLiteral("Start-up stopped at step %1: %2").arg(step.number).arg(details));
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
