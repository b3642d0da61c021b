#include "features/settings/services/register_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/session/session_actor.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/site_service.h"

#include <algorithm>

namespace brelvo {

QCoro::Task<void> RegisterService::openRegister(QString registerId, double openingFloat, QString note)
{
    const std::optional<AppUser>* held = m_container.read(currentUserProvider).latestValue();
    const std::optional<AppUser> user = held ? *held : std::nullopt;
    // Refused before the site is read.
    if (!user)
        throw NoSignedInUserException();
    const Clock& clock = m_container.read(clockProvider);
    // The staff member at the till opens and closes it, not the account it is signed in to.
    const std::optional<SessionActor> actor = m_container.read(sessionActorProvider);
    const QString name = actor && !actor->actorName.isEmpty() ? actor->actorName : user->actingName();
    // The task is made before it is awaited: g++ 12 destroys the temporaries of a co_await
    // expression twice when the awaited task fails, and the change's copy of `user` is shared.
    QCoro::Task<Site> changing = m_container.read(siteServiceProvider).mutate([=, &clock](const Site& copy) {
        Site changed = copy;
        const auto found = std::find_if(changed.registers.begin(), changed.registers.end(),
                                        [&](const Register& candidate) { return candidate.id == registerId; });
        if (found == changed.registers.end())
            throw RegisterNotFoundException(registerId);
        // Two tills selling as one register share the session of its first opening.
        if (found->isOpen())
            return changed;
        // Taken as the change runs, so a retried attempt records its own time.
        *found = found->open(user->id, name, note, openingFloat, clock.now());
        return changed;
    });
    co_await std::move(changing);
}

void RegisterService::switchRegister(std::optional<QString> registerId)
{
    m_container.read(currentRegisterIdProvider.notifier()).set(std::move(registerId));
}

}  // namespace brelvo
