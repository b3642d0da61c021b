#include "features/auth/services/authentication_service.h"

#include "core/auth_providers.h"
#include "core/aws_credential_provider.h"
#include "core/current_session.h"
#include "core/current_site.h"
#include "core/session_persistence_service.h"
#include "features/auth/services/current_staff_id.h"

namespace brelvo {

QCoro::Task<void> AuthenticationService::signOut()
{
    ProviderContainer& container = m_container;
    AwsCredentialProvider& credentials = container.read(awsCredentialProviderProvider);
    QCoro::Task<void> logout = credentials.logout();
    co_await logout;
    container.read(currentSiteCacheProvider).clear();
    container.read(sessionPersistenceServiceProvider).clearAll();
    container.read(currentStaffIdProvider.notifier()).set(std::nullopt, true);
    container.read(currentUserIdProvider.notifier()).set(std::nullopt);
    container.read(currentUserIsAdminProvider.notifier()).set(false);
}

}  // namespace brelvo
