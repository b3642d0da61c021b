#pragma once

// Who is signed in and which site, account and register this device works for. Each state
// starts from what the device kept (the session persistence service) and the bookkeeping
// writes every change back.

#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"

#include <QString>

#include <optional>

namespace brelvo {

class SessionPersistenceService;

namespace detail {
// The bound persistence service, or none where nothing was bound (a test that only needs the
// states); the states then start empty.
const SessionPersistenceService* boundSessionPersistence(Ref& ref);
}  // namespace detail

// A state that anyone may set; every set tells its listeners, equal value or not.
template <typename S>
class SessionStateNotifier : public Notifier<S> {
public:
    void set(S value) { this->setState(std::move(value)); }
};

class CurrentUserIdNotifier : public SessionStateNotifier<std::optional<QString>> {
protected:
    std::optional<QString> build(Ref& ref) override;
};

// The operator flag. It starts from the signed-in session itself, never from the preference
// that mirrors it, so editing the preferences file grants nothing.
class CurrentUserIsAdminNotifier : public SessionStateNotifier<bool> {
protected:
    bool build(Ref& ref) override;
};

// The id of the site this device works for; none until a site is chosen. The application writes
// it and the account id only through `SiteSession` (site_session.h); tests set them as fixtures.
class CurrentSiteIdNotifier : public SessionStateNotifier<std::optional<QString>> {
protected:
    std::optional<QString> build(Ref& ref) override;
};

class CurrentSiteAccountIdNotifier : public SessionStateNotifier<std::optional<QString>> {
protected:
    std::optional<QString> build(Ref& ref) override;
};

class CurrentRegisterIdNotifier : public SessionStateNotifier<std::optional<QString>> {
protected:
    std::optional<QString> build(Ref& ref) override;
};

inline const NotifierProvider<CurrentUserIdNotifier> currentUserIdProvider;
inline const NotifierProvider<CurrentUserIsAdminNotifier> currentUserIsAdminProvider;
inline const NotifierProvider<CurrentSiteIdNotifier> currentSiteIdProvider;
inline const NotifierProvider<CurrentSiteAccountIdNotifier> currentSiteAccountIdProvider;
inline const NotifierProvider<CurrentRegisterIdNotifier> currentRegisterIdProvider;

class NoActiveSiteException : public AppException {
public:
    using AppException::AppException;
};

// The current site id, for records filed under the site; throws NoActiveSiteException ("No
// active site") before a site is chosen.
QString requireSiteId(ProviderContainer& container);

// Reading it once installs the listeners that write each state to the preferences and clear
// the states that depend on another: no user clears site and register, no site clears the
// account, another site forgets the register.
struct SessionBookkeeping {
    bool operator==(const SessionBookkeeping&) const = default;
};
SessionBookkeeping installSessionBookkeeping(Ref& ref);
inline const Provider<SessionBookkeeping> sessionBookkeepingProvider{
    [](Ref& ref) { return installSessionBookkeeping(ref); }};

}  // namespace brelvo
