/*
 * Turns calls to the sign-in service into session state on the device, or into exceptions that
 * carry a sentence to show. An outcome is a value, a failure with a message or an invalid session,
 * and the value is read once the other two are ruled out. A sign-in first seeds the credential
 * provider with the new session, then runs establishSession, which sets the signed-in state.
 * checkSigninCode and createAccountViaBroker stop after the seeding and leave that second step to
 * their caller. Password and identity changes start from the current refresh token, and signOut
 * takes both parts down again.
 */
#include "features/auth/services/authentication_service.h"

#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/storage/device_preferences.h"
#include "core/session/session_persistence_service.h"
#include "core/session/site_session.h"
#include "exceptions/account_exceptions.h"
#include "exceptions/app_exception.h"
#include "exceptions/session_exceptions.h"
#include "features/auth/data/users_repository.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include <QJsonDocument>

#include <functional>

namespace brelvo {

namespace {

// Used where the service gives no failure text to pass on: a login without a user, or a code check
// answered with an invalid session.
const QString kTryAgain = QStringLiteral("Could not sign in, please try again");

// A local step of the sign-out: its failure is logged and the steps after it still run.
void signOutStep(ProviderContainer& container, std::exception_ptr& first, const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        // std::current_exception() yields the error only while a handler is running, so both the
        // logging and the keeping happen inside this block.
        container.read(errorLoggerProvider).logError(std::current_exception());
        // With two failing steps the earlier one stays in `first`; the later one reaches the log
        // alone.
        if (!first)
            first = std::current_exception();
    }
}

// Call it only after isFailure() was true, since failure() is read here without a check. The
// service's message becomes the exception's text unchanged.
template <typename T>
[[noreturn]] void failWithMessage(const AuthApiOutcome<T>& outcome)
{
    throw AppException(outcome.failure().message);
}

}  // namespace

// The background work (revoking a check's own login) is quiet: its failure changes nothing.
AuthenticationService::AuthenticationService(ProviderContainer& container)
    : m_container(container), m_tasks([](std::exception_ptr) {})
{
}

DevicePreferences* AuthenticationService::prefs() const
{
    // An exception from the lookup becomes null, so createAccountViaBroker goes on without
    // attribution instead of failing. The pointer is borrowed from the container; the caller must
    // not delete it.
    try {
        return &m_container.read(devicePreferencesProvider);
    } catch (...) {
        return nullptr;
    }
}

QCoro::Task<AppUser> AuthenticationService::signIn(QString identifier, QString password, bool remembered)
{
    AuthApiClient& api = m_container.read(authApiClientProvider);
    QCoro::Task<AuthApiOutcome<AuthApiLoginResult>> call = api.login(identifier, password, remembered);
    const AuthApiOutcome<AuthApiLoginResult> outcome = co_await call;
    // At a login an invalid session means the pair itself was refused, so the user gets a fixed
    // sentence. A failure, below, shows the service's own text.
    if (outcome.isSessionInvalid())
        throw SignInRefusedException(QStringLiteral("Invalid email or password"));
    if (outcome.isFailure())
        throw SignInRefusedException(outcome.failure().message);
    // A reference into `outcome`, which lives in the coroutine's frame and so stays valid across
    // the waits below.
    const AuthApiLoginResult& login = outcome.value();
    // Tested before the seeding, so an answer without a user leaves the credential provider
    // untouched.
    if (!login.user)
        throw AppException(kTryAgain);
    // Credentials go in before the signed-in state: if seeding throws, establishSession is not
    // reached and no user id is set.
    QCoro::Task<void> seeding = m_container.read(awsCredentialProviderProvider).seed(login.session);
    co_await seeding;
    AppUser user = AppUser::fromAuthApiJson(*login.user);
    QCoro::Task<void> starting = establishSession(login.admin, remembered, user.id);
    co_await starting;
    co_return user;
}

// Nothing in here waits, so the steps run without a suspension between them; the co_return is what
// makes it a coroutine. A step that throws keeps the later ones from running.
QCoro::Task<void> AuthenticationService::establishSession(bool admin, bool remembered, QString userId)
{
    SessionPersistenceService& persistence = m_container.read(sessionPersistenceServiceProvider);
    persistence.setRememberSession(remembered);
    m_container.read(currentUserIdProvider.notifier()).set(userId);
    m_container.read(currentUserIsAdminProvider.notifier()).set(admin);
    persistence.seedBackgroundTimestampIfMissing();
    co_return;
}

QCoro::Task<std::optional<CodeSignIn>> AuthenticationService::checkSigninCode(QString code, QString identifier,
                                                                             bool remembered)
{
    AuthApiClient& api = m_container.read(authApiClientProvider);
    QCoro::Task<AuthApiOutcome<SigninCodeResult>> call = api.verifySigninCode(identifier, code, remembered);
    const AuthApiOutcome<SigninCodeResult> outcome = co_await call;
    if (outcome.isSessionInvalid())
        throw AppException(kTryAgain);
    if (outcome.isFailure())
        failWithMessage(outcome);
    const SigninCodeResult& result = outcome.value();
    // Having no account is an answer, not an error. Nothing has been seeded yet when the empty
    // result goes back.
    if (!result.exists)
        co_return std::nullopt;
    // An existing account must come with a login and a user. The order of the two tests matters:
    // the user may be looked at only when there is a login.
    if (!result.login || !result.login->user)
        throw AppException(kTryAgain);
    QCoro::Task<void> seeding = m_container.read(awsCredentialProviderProvider).seed(result.login->session);
    co_await seeding;
    // The device now holds credentials but no user id. To finish the sign-in, the caller passes
    // these two values on to establishSession.
    co_return CodeSignIn{result.login->admin, AppUser::fromAuthApiJson(*result.login->user)};
}

QCoro::Task<bool> AuthenticationService::signInWithLink(QString token)
{
    AuthApiClient& api = m_container.read(authApiClientProvider);
    QCoro::Task<AuthApiOutcome<std::pair<AuthApiLoginResult, QString>>> call = api.signInWithLink(token);
    const AuthApiOutcome<std::pair<AuthApiLoginResult, QString>> outcome = co_await call;
    // isOk() must come first, because value() is there only for an accepted link. Returning before
    // the seeding is what keeps a refusal without effect.
    if (!outcome.isOk() || !outcome.value().first.user)
        co_return false;
    const auto& [login, siteId] = outcome.value();
    QCoro::Task<void> seeding = m_container.read(awsCredentialProviderProvider).seed(login.session);
    co_await seeding;
    const AppUser user = AppUser::fromAuthApiJson(*login.user);
    for (const UserSite& site : user.sites) {
        // The link names just a site id; the account id comes from the user's own list. With sites
        // "a" and "b" and a link to "c", no site is opened and the sign-in still succeeds.
        if (site.id != siteId)
            continue;
        m_container.read(siteSessionProvider).openSite(site.accountId, site.id);
        break;
    }
    // Runs after openSite, so code that reacts to the new user id can already find the linked
    // site.
    QCoro::Task<void> starting = establishSession(login.admin, false, user.id);
    co_await starting;
    co_return true;
}

QCoro::Task<BrokerSignupOutcome> AuthenticationService::createAccountViaBroker(
    QString code, QString firstName, QString identifier, QString lastName, std::optional<QString> password,
    bool remembered, QString siteName)
{
    DevicePreferences* preferences = prefs();
    std::optional<QJsonObject> source = preferences ? SignupSource::read(*preferences) : std::nullopt;
    // A stored {"n": 5} holds no text value and is read as an empty object; it is sent as no
    // source at all.
    if (source && source->isEmpty())
        source.reset();
    // An empty password likewise goes out as none, not as an empty text.
    if (password && password->isEmpty())
        password.reset();
    AuthApiClient& api = m_container.read(authApiClientProvider);
    QCoro::Task<AuthApiOutcome<AuthApiSignupResult>> call =
        api.signup(identifier, code, siteName, password, firstName, lastName, source, remembered);
    const AuthApiOutcome<AuthApiSignupResult> outcome = co_await call;
    if (outcome.isSessionInvalid())
        throw AppException(QStringLiteral("Could not create the account, please try again"));
    if (outcome.isFailure())
        failWithMessage(outcome);
    // Cleared only once the service has accepted the sign-up, so a failed attempt keeps the
    // attribution for the next one. It comes before the user check because the account exists by
    // then, even if the answer lacks a user.
    if (preferences)
        SignupSource::clear(*preferences);
    const AuthApiSignupResult& result = outcome.value();
    if (!result.login.user)
        throw AppException(QStringLiteral("Account created but the server returned no user"));
    QCoro::Task<void> seeding = m_container.read(awsCredentialProviderProvider).seed(result.login.session);
    co_await seeding;
    co_return BrokerSignupOutcome{AppUser::fromAuthApiJson(*result.login.user), result.accountId, result.siteId,
                                  result.login.admin};
}

QCoro::Task<void> AuthenticationService::signOut()
{
    // Code after the waits below reaches the container through this local and reads no member.
    ProviderContainer& container = m_container;
    LogoutOutcome loggedOut;
    try {
        QCoro::Task<LogoutOutcome> logout = container.read(awsCredentialProviderProvider).logout();
        loggedOut = co_await logout;
    } catch (...) {
        // A logout that throws is filed in the same field as a forgetting that failed, so the
        // lines below treat both alike, and the local steps still run.
        loggedOut.forgetting = std::current_exception();
    }
    if (loggedOut.forgetting)
        container.read(errorLoggerProvider).logError(loggedOut.forgetting);
    // Holds the first failure among the local steps, apart from the logout's own, because the two
    // rank differently at the end.
    std::exception_ptr local;
    signOutStep(container, local, [&] { container.read(currentSiteCacheProvider).clear(); });
    signOutStep(container, local, [&] { container.read(sessionPersistenceServiceProvider).clearAll(); });
    signOutStep(container, local, [&] { container.read(currentStaffIdProvider.notifier()).set(std::nullopt, true); });
    signOutStep(container, local, [&] { container.read(currentUserIdProvider.notifier()).set(std::nullopt); });
    signOutStep(container, local, [&] { container.read(currentUserIsAdminProvider.notifier()).set(false); });
    // Heard last, so the app has signed out before the answer arrives or the notice times out.
    std::exception_ptr telling;
    if (loggedOut.notice) {
        try {
            co_await *loggedOut.notice;
        } catch (...) {
            telling = std::current_exception();
        }
    }
    // Order of report: the forgetting, then the notice, then the local steps, which is not the
    // order in time. If clearing the site cache and the notice both fail, the exception carries
    // the notice's text and the cache failure is found in the log.
    const std::exception_ptr first = loggedOut.forgetting ? loggedOut.forgetting : telling ? telling : local;
    if (first)
        throw SignOutIncompleteException(ErrorLogger::errorText(first));
}

QCoro::Task<void> AuthenticationService::changePassword(QString newPassword, std::optional<QString> currentPassword)
{
    // The two values trade places here: the private method takes the current password first.
    QCoro::Task<void> changing = changePasswordViaBroker(std::move(currentPassword), std::move(newPassword));
    co_await changing;
}

QCoro::Task<void> AuthenticationService::changePasswordViaBroker(std::optional<QString> currentPassword,
                                                                QString newPassword)
{
    // The service recognises the session by this token; without one no request is sent.
    const std::optional<QString> refreshToken = currentRefreshToken(m_container);
    if (!refreshToken)
        throw AppException(QStringLiteral("Not signed in"));
    AuthApiClient& api = m_container.read(authApiClientProvider);
    QCoro::Task<AuthApiOutcome<AuthApiClient::None>> call = api.changePassword(*refreshToken, currentPassword, newPassword);
    const AuthApiOutcome<AuthApiClient::None> outcome = co_await call;
    if (outcome.isFailure())
        failWithMessage(outcome);
    // A failure above leaves the session alone, while an invalid session is ended on the device
    // too. The clearing is awaited before the throw, so the caller meets the exception with the
    // session already ended.
    if (outcome.isSessionInvalid()) {
        QCoro::Task<void> clearing =
            m_container.read(awsCredentialProviderProvider).endRefusedSession(outcome.sessionInvalid().reason);
        co_await clearing;
        throw SessionInvalidException(outcome.sessionInvalid().reason);
    }
}

QCoro::Task<void> AuthenticationService::addEmail(QString email)
{
    QCoro::Task<void> setting = setIdentityViaBroker(std::move(email));
    co_await setting;
}

QCoro::Task<void> AuthenticationService::setIdentityViaBroker(QString identifier)
{
    const std::optional<QString> refreshToken = currentRefreshToken(m_container);
    if (!refreshToken)
        throw AppException(QStringLiteral("Not signed in"));
    AwsCredentialProvider& credentials = m_container.read(awsCredentialProviderProvider);
    QCoro::Task<AuthApiOutcome<IdentityChangeResult>> call =
        m_container.read(authApiClientProvider).identity(*refreshToken, identifier);
    const AuthApiOutcome<IdentityChangeResult> outcome = co_await call;
    if (outcome.isFailure())
        failWithMessage(outcome);
    if (outcome.isSessionInvalid()) {
        QCoro::Task<void> clearing = credentials.endRefusedSession(outcome.sessionInvalid().reason);
        co_await clearing;
        throw SessionInvalidException(outcome.sessionInvalid().reason);
    }
    // Reached only with an accepted change, since both refusals have thrown by now.
    if (outcome.value().refreshRequired) {
        // So that the session's user carries the new identity.
        QCoro::Task<void> refreshing = credentials.forceRefresh();
        co_await refreshing;
    }
}

QCoro::Task<void> AuthenticationService::updateProfile(AppUser user)
{
    // The write must be finished before the refresh, or the refreshed session could still carry
    // the old profile. If only the refresh throws, the profile is already stored, so a failed call
    // does not prove that nothing was written.
    QCoro::Task<void> writing = m_container.read(usersRepositoryProvider).updateUser(std::move(user));
    co_await writing;
    QCoro::Task<void> refreshing = m_container.read(awsCredentialProviderProvider).forceRefresh();
    co_await refreshing;
}

QCoro::Task<bool> AuthenticationService::verifyCredentials(QString identifier, QString password)
{
    QCoro::Task<AuthApiOutcome<AuthApiLoginResult>> call =
        m_container.read(authApiClientProvider).login(identifier, password, false);
    const AuthApiOutcome<AuthApiLoginResult> outcome = co_await call;
    // A refused pair and a failure reported by the service both read as false; an exception raised
    // by the client passes through to the caller.
    if (!outcome.isOk())
        co_return false;
    // The check's own session would stay live at the service until it expired; only its token
    // is revoked, never the device's session, and the caller need not wait for it. The service
    // going aborts it, so no request is left waiting on a client that outlives it.
    m_tasks.start(m_container.read(authApiClientProvider).logout(outcome.value().session.refreshToken, m_tasks.token()));
    co_return true;
}

// Has three results: none for an absent or unusable entry, an empty object when no value is a
// text, and otherwise the texts. For example {"a": "x", "n": 5} gives {"a": "x"}.
std::optional<QJsonObject> SignupSource::read(const DevicePreferences& preferences)
{
    const std::optional<QString> stored = preferences.getString(key);
    if (!stored)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    // Valid JSON that is not an object counts as absent too, so it cannot block account creation.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject texts;
    const QJsonObject source = document.object();
    for (auto it = source.begin(); it != source.end(); ++it)
        if (it->isString())
            texts.insert(it.key(), *it);
    return texts;
}

void SignupSource::clear(DevicePreferences& preferences)
{
    preferences.remove(key);
}

}  // namespace brelvo
