/*
 * Runs the sign-in requests of the signed-out pages and publishes their course as state that the
 * pages watch. Each request sets a loading state, waits for the service, and then ends in a
 * cleared state or in a failure. The controllers can be disposed during a wait, so a cancellation
 * token is taken beforehand and tested before the state is touched again. Password sign-ins are
 * also written to the audit log, whether or not the page is still there, and a refusal is kept
 * apart from a request that got no answer.
 */
#include "features/auth/services/welcome_controllers.h"

#include "core/connectivity/staff_sentence.h"
#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "core/session/session_persistence_service.h"
#include "exceptions/account_exceptions.h"
#include "exceptions/app_exception.h"
#include "features/auth/services/authentication_service.h"
#include "features/auth/services/sign_in_audit.h"
#include "utils/log_categories.h"

namespace brelvo {

namespace {

// Wraps a plain sentence as an exception, so the status holds the same kind of failure whether it
// was thrown or came as an answer.
std::exception_ptr failureWith(const QString& sentence)
{
    return std::make_exception_ptr(AppException(sentence));
}

}  // namespace

QString WelcomeStatus::message() const
{
    return staffSentence(failure, QStringLiteral("Couldn't reach the sign-in service. Please try again."), lcAuth());
}

void WelcomeScreenController::fail(std::exception_ptr failure)
{
    setState({WelcomeStatus::Kind::failed, std::move(failure)});
}

// Both a thrown error and an answer that is not ok end in the one fail() call at the bottom. An
// empty result can also mean that the controller went away during the wait, in which case the
// status is left alone.
QCoro::Task<std::optional<SigninMethod>> WelcomeScreenController::checkEmail(QString email)
{
    const CancellationToken alive = ref().cancellationToken();
    setState({WelcomeStatus::Kind::loading, {}});
    AuthApiClient& api = ref().container().read(authApiClientProvider);
    std::exception_ptr failure;
    try {
        QCoro::Task<AuthApiOutcome<SigninMethod>> asking = api.signinMethod(email.trimmed().toLower());
        const AuthApiOutcome<SigninMethod> outcome = co_await asking;
        if (!alive)
            co_return std::nullopt;
        if (outcome.isOk()) {
            setState({});
            co_return outcome.value();
        }
        // An outcome that is neither ok nor a failure carries no message to show, so it gets a
        // general sentence.
        failure = outcome.isFailure() ? failureWith(outcome.failure().message)
                                      : failureWith(QStringLiteral("Could not check that address"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        fail(failure);
    co_return std::nullopt;
}

// The result is returned even when the controller has gone; only the status update depends on the
// token. A refusal and a missing answer leave the try block by different handlers and are told
// apart by whether `unanswered` was filled.
QCoro::Task<PasswordSignInResult> WelcomeScreenController::signInWithPassword(QString email, QString password,
                                                                             bool remember)
{
    const CancellationToken alive = ref().cancellationToken();
    setState({WelcomeStatus::Kind::loading, {}});
    // Fetched before the wait because the audit entries below are written even after the
    // controller was disposed, when ref() should no longer be used.
    ProviderContainer& container = ref().container();
    const QString address = email.trimmed().toLower();
    std::exception_ptr unanswered;
    try {
        QCoro::Task<AppUser> signingIn = container.read(authenticationServiceProvider).signIn(address, password, remember);
        const AppUser user = co_await signingIn;
        logSignInEvent(container, AuditAction::userLoggedIn,
                       {{"userId", user.id}, {"userName", auditUserName(user)}, {"email", user.email},
                        {"loginMethod", "password"}});
        if (alive)
            setState({});
        co_return PasswordSignInResult::signedIn;
    } catch (const SignInRefusedException&) {
    } catch (...) {
        unanswered = std::current_exception();
    }
    if (unanswered) {
        // Without an answer nothing is known of the password: the failure speaks for itself.
        if (alive)
            fail(unanswered);
        co_return PasswordSignInResult::unanswered;
    }
    // Reached only by a refusal, so a cut connection is not logged as invalid credentials.
    logSignInEvent(container, AuditAction::authenticationFailed,
                   {{"username", address}, {"loginMethod", "password"}, {"reason", "Invalid credentials"}});
    if (alive)
        fail(failureWith(QStringLiteral("Invalid email or password")));
    co_return PasswordSignInResult::refused;
}

// Cleans the identifier and picks the purpose, then leaves the request and its answered outcomes
// to sendCodeViaBroker. Only what is thrown on the way is turned into a failed status here.
QCoro::Task<bool> WelcomeScreenController::signInWithEmailOrPhone(QString identifier, bool isEmail, bool isPasswordReset)
{
    const CancellationToken alive = ref().cancellationToken();
    setState({WelcomeStatus::Kind::loading, {}});
    QString cleaned = identifier.trimmed();
    // Only an e-mail address is lower-cased; a phone number is just trimmed.
    if (isEmail)
        cleaned = cleaned.toLower();
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> sending = sendCodeViaBroker(cleaned, isPasswordReset ? OtpPurpose::reset : OtpPurpose::signin);
        co_return co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        fail(failure);
    co_return false;
}

QCoro::Task<bool> WelcomeScreenController::sendCodeViaBroker(QString identifier, OtpPurpose purpose)
{
    const CancellationToken alive = ref().cancellationToken();
    AuthApiClient& api = ref().container().read(authApiClientProvider);
    QCoro::Task<AuthApiOutcome<AuthApiClient::None>> sending = api.otpSend(identifier, otpPurposeName(purpose));
    const AuthApiOutcome<AuthApiClient::None> outcome = co_await sending;
    // The status can no longer be set, but the caller still learns whether the code went out.
    if (!alive)
        co_return outcome.isOk();
    if (outcome.isOk()) {
        setState({});
        co_return true;
    }
    fail(outcome.isFailure() ? failureWith(outcome.failure().message)
                             : failureWith(QStringLiteral("Could not send the code")));
    co_return false;
}

// The form starts empty apart from the stored remember choice; if that cannot be read, the field
// keeps its default of true.
UsernamePasswordSignInState UsernamePasswordSignInController::build(Ref& ref)
{
    UsernamePasswordSignInState first;
    try {
        first.rememberSession = ref.read(sessionPersistenceServiceProvider).getRememberSession();
    } catch (...) {
        // No preferences bound: nothing is stored, which reads as remembered.
    }
    return first;
}

// Edits a copy of the whole state and publishes it once, so watchers do not see a half-made
// change.
template <typename F>
void UsernamePasswordSignInController::change(F&& edit)
{
    UsernamePasswordSignInState next = state();
    // Cleared before the edit runs: the other way round, the message that submit() sets would be
    // wiped at once.
    next.errorMessage.reset();
    edit(next);
    setState(std::move(next));
}

void UsernamePasswordSignInController::updateUsername(const QString& text)
{
    change([&](UsernamePasswordSignInState& next) { next.username = text; });
}

void UsernamePasswordSignInController::updatePassword(const QString& text)
{
    change([&](UsernamePasswordSignInState& next) { next.password = text; });
}

void UsernamePasswordSignInController::toggleShowPassword()
{
    change([](UsernamePasswordSignInState& next) { next.showPassword = !next.showPassword; });
}

void UsernamePasswordSignInController::setRememberSession(bool value)
{
    change([value](UsernamePasswordSignInState& next) { next.rememberSession = value; });
}

// Returns false without asking the service when a field is blank or a sign-in is already running,
// since canSubmit() covers both. A username of two spaces, for example, only marks the form as
// submitted.
QCoro::Task<bool> UsernamePasswordSignInController::submit()
{
    if (!state().canSubmit()) {
        change([](UsernamePasswordSignInState& next) { next.submitted = true; });
        co_return false;
    }
    // Setting isLoading before the wait makes canSubmit() false, so a second press cannot start
    // another sign-in.
    change([](UsernamePasswordSignInState& next) {
        next.isLoading = true;
        next.submitted = true;
    });
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = ref().container();
    // Copied now because the log entry after the wait needs it, and by then the state may have
    // been edited or be gone. Unlike the welcome page's address it keeps its case, and the
    // password goes out untrimmed although canSubmit() looks at it trimmed.
    const QString username = state().username.trimmed();
    std::optional<QString> unanswered;
    try {
        QCoro::Task<AppUser> signingIn =
            container.read(authenticationServiceProvider).signIn(username, state().password, state().rememberSession);
        const AppUser user = co_await signingIn;
        logSignInEvent(container, AuditAction::userLoggedIn,
                       {{"userId", user.id}, {"userName", auditUserName(user)}, {"email", user.email},
                        {"loginMethod", "password"}});
        if (alive)
            change([](UsernamePasswordSignInState& next) { next.isLoading = false; });
        co_return true;
    } catch (const SignInRefusedException&) {
    } catch (...) {
        // Turned into text inside the handler, because current_exception() gives the failure only
        // while it is being handled.
        unanswered = staffSentence(std::current_exception(), QStringLiteral("Couldn't sign in just now."), lcAuth());
    }
    if (!unanswered)
        logSignInEvent(container, AuditAction::authenticationFailed,
                       {{"username", username}, {"loginMethod", "password"}, {"reason", "Invalid credentials"}});
    // A sign-in that got no answer says so, rather than calling the password wrong.
    const QString message = unanswered.value_or(QStringLiteral("Invalid credentials"));
    if (!alive)
        co_return false;
    // The end of loading and the message go out in one change, so the form does not show an idle
    // state without its error in between.
    change([&](UsernamePasswordSignInState& next) {
        next.isLoading = false;
        next.errorMessage = message;
    });
    co_return false;
}

}  // namespace brelvo
