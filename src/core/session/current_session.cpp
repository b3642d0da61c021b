/*
 * Keeps the session's ids and admin flag as observable states and mirrors them to the persistence
 * service. The id states read their starting value from that service, while the admin flag reads
 * the credential provider's session. Once the bookkeeping is installed, every set flows through a
 * listener that saves it and may clear dependent states, whose own listeners then save the cleared
 * values.
 */
#include "core/session/current_session.h"

#include "core/session/auth_providers.h"
#include "base/di/provider_container.h"
#include "core/session/session_persistence_service.h"
#include "core/session/site_session.h"
#include "exceptions/provider_not_overridden_exception.h"

namespace brelvo {

namespace detail {

const SessionPersistenceService* boundSessionPersistence(Ref& ref)
{
    try {
        return &ref.read(sessionPersistenceServiceProvider);
    } catch (const ProviderNotOverriddenException&) {
        return nullptr;
    }
}

}  // namespace detail

namespace {

// The getter is passed as a member pointer, so the id states share one rule: without a bound
// service they start as none.
template <typename Read>
std::optional<QString> persisted(Ref& ref, Read read)
{
    const SessionPersistenceService* service = detail::boundSessionPersistence(ref);
    return service ? (service->*read)() : std::nullopt;
}

}  // namespace

std::optional<QString> CurrentUserIdNotifier::build(Ref& ref)
{
    return persisted(ref, &SessionPersistenceService::getUserId);
}

bool CurrentUserIsAdminNotifier::build(Ref& ref)
{
    // Without a provider, or without a session in it, the flag is false.
    const AwsCredentialProvider* credentials = boundCredentialProvider(ref);
    return credentials && credentials->session() && credentials->session()->admin;
}

std::optional<QString> CurrentSiteIdNotifier::build(Ref& ref)
{
    return persisted(ref, &SessionPersistenceService::getSiteId);
}

std::optional<QString> CurrentSiteAccountIdNotifier::build(Ref& ref)
{
    return persisted(ref, &SessionPersistenceService::getAccountId);
}

std::optional<QString> CurrentRegisterIdNotifier::build(Ref& ref)
{
    return persisted(ref, &SessionPersistenceService::getRegisterId);
}

SessionBookkeeping installSessionBookkeeping(Ref& ref)
{
    // Unlike the builds above, this read is not guarded, so installing without a bound service
    // throws. The listeners keep references to the service and container, which must outlive them.
    SessionPersistenceService& service = ref.read(sessionPersistenceServiceProvider);
    ProviderContainer& container = ref.container();
    using Id = std::optional<QString>;
    ref.listen(currentUserIdProvider, [&service, &container](const Id&, const Id& next) {
        service.saveUserId(next);
        if (!next) {
            container.read(siteSessionProvider).leaveSite();
            container.read(currentRegisterIdProvider.notifier()).set(std::nullopt);
        }
    });
    ref.listen(currentUserIsAdminProvider, [&service](bool, bool next) { service.saveIsAdmin(next); });
    ref.listen(currentSiteIdProvider, [&service, &container](const Id& previous, const Id& next) {
        service.saveSiteId(next);
        if (!next)
            container.read(currentSiteAccountIdProvider.notifier()).set(std::nullopt);
        // Going from site A to B clears the register, while setting A again saves the id but keeps
        // the register.
        if (next != previous)
            container.read(currentRegisterIdProvider.notifier()).set(std::nullopt);
    });
    ref.listen(currentSiteAccountIdProvider, [&service](const Id&, const Id& next) { service.saveAccountId(next); });
    ref.listen(currentRegisterIdProvider, [&service](const Id&, const Id& next) { service.saveRegisterId(next); });
    return {};
}

QString requireSiteId(ProviderContainer& container)
{
    // Only absence is tested, so an empty id would be returned as it is.
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId)
        throw NoActiveSiteException(QStringLiteral("No active site"));
    return *siteId;
}

}  // namespace brelvo
