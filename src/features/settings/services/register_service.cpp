#include "features/settings/services/register_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/session/session_actor.h"
#include "exceptions/app_exception.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/site_service.h"

#include <algorithm>
#include <stdexcept>

namespace brelvo {

QCoro::Task<void> RegisterService::openRegister(QString registerId, double openingFloat, QString note)
{
    co_await setRegisterState(std::move(registerId), QStringLiteral("OPEN"), std::move(note), openingFloat, std::nullopt);
}

QCoro::Task<void> RegisterService::closeRegister(QString registerId, QString note, QString cashupId, double amount)
{
    co_await setRegisterState(std::move(registerId), QStringLiteral("CLOSE"), std::move(note), amount, std::move(cashupId));
}

QCoro::Task<void> RegisterService::setRegisterState(QString registerId, QString stateWord, QString note, double amount,
                                                    std::optional<QString> cashupId)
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
        // Taken as the change runs, so a retried attempt records its own time.
        const QDateTime now = clock.now();
        if (stateWord == QLatin1String("OPEN")) {
            if (!user)
                throw NoSignedInUserException();
            *found = found->open(user->id, name, note, amount, now);
        } else if (stateWord == QLatin1String("CLOSE")) {
            if (!user)
                throw NoSignedInUserException();
            if (!cashupId)
                throw std::invalid_argument("a register is closed with the id of its cash-up");
            *found = found->close(user->id, name, *cashupId, note, amount, now);
        } else {
            throw AppException(QStringLiteral("Unknown register state"));
        }
        return changed;
    });
    co_await std::move(changing);
}

void RegisterService::switchRegister(std::optional<QString> registerId)
{
    m_container.read(currentRegisterIdProvider.notifier()).set(std::move(registerId));
}

}  // namespace brelvo
