#include "core/session/current_user.h"

#include "core/session/auth_providers.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "features/auth/data/users_repository.h"

#include <memory>

namespace brelvo {

QCoro::Task<std::optional<AppUser>> currentUser(Ref& ref)
{
    const std::optional<QString> userId = ref.watch(currentUserIdProvider);
    if (!userId)
        co_return std::nullopt;
    if (const AwsCredentialProvider* credentials = boundCredentialProvider(ref);
        credentials && credentials->session() && credentials->session()->user) {
        AppUser sessionUser = AppUser::fromAuthApiJson(*credentials->session()->user);
        if (sessionUser.id == *userId)
            co_return sessionUser;
    }
    // A failed lookup is tried again once the device is back online.
    auto lastFailed = std::make_shared<bool>(false);
    Ref* run = &ref;
    ref.listen(isOnlineProvider, [run, lastFailed](bool wasOnline, bool online) {
        if (!wasOnline && online && *lastFailed && run->isCurrent())
            run->invalidateSelf();
    });
    // Watched, so the repository (disposed when unused) stays while the lookup runs.
    const UsersRepository& users = ref.watch(usersRepositoryProvider);
    try {
        co_return co_await users.getUserById(*userId);
    } catch (...) {
        *lastFailed = true;
    }
    co_return std::nullopt;
}

}  // namespace brelvo
