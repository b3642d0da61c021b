#include "features/auth/services/authentication_service.h"

#include "core/auth_providers.h"
#include "core/aws_credential_provider.h"
#include "core/current_session.h"
#include "core/current_site.h"
#include "core/current_staff_id.h"
#include "core/session_persistence_service.h"
#include "utils/logging_providers.h"

#include <functional>

namespace brelvo {

namespace {

// A step of the sign-out that failed is only reported: the steps after it still run.
void signOutStep(ProviderContainer& container, const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        container.read(errorLoggerProvider).logError(std::current_exception());
    }
}

}  // namespace

QCoro::Task<void> AuthenticationService::signOut()
{
    ProviderContainer& container = m_container;
    std::exception_ptr loggingOut;
    try {
        AwsCredentialProvider& credentials = container.read(awsCredentialProviderProvider);
        QCoro::Task<void> logout = credentials.logout();
        co_await logout;
    } catch (...) {
        loggingOut = std::current_exception();
    }
    if (loggingOut)
        container.read(errorLoggerProvider).logError(loggingOut);
    signOutStep(container, [&] { container.read(currentSiteCacheProvider).clear(); });
    signOutStep(container, [&] { container.read(sessionPersistenceServiceProvider).clearAll(); });
    signOutStep(container, [&] { container.read(currentStaffIdProvider.notifier()).set(std::nullopt, true); });
    signOutStep(container, [&] { container.read(currentUserIdProvider.notifier()).set(std::nullopt); });
    signOutStep(container, [&] { container.read(currentUserIsAdminProvider.notifier()).set(false); });
}

}  // namespace brelvo
