#include "features/auth/services/my_account_controller.h"

#include "core/audit/audit_service.h"
#include "core/session/auth_providers.h"
#include "core/session/current_user.h"
#include "exceptions/account_exceptions.h"
#include "exceptions/session_exceptions.h"
#include "features/auth/model/otp.h"
#include "features/auth/services/authentication_service.h"
#include "features/auth/services/sign_in_audit.h"
#include "features/pos/data/current_cart_local_repository.h"

#include <QJsonArray>

namespace brelvo {

namespace {

std::optional<AppUser> accountUserNow(ProviderContainer& container)
{
    const std::optional<AppUser>* held = container.read(currentUserProvider).latestValue();
    return held ? *held : std::nullopt;
}

QCoro::Task<void> changePasswordIn(ProviderContainer& container, std::optional<QString> currentPassword,
                                   QString newPassword)
{
    if (newPassword.size() < 8)
        throw WeakPasswordException();
    const std::optional<AppUser> user = accountUserNow(container);
    if (!user)
        throw UserNotFoundException();
    const bool firstTime = !currentPassword.has_value();
    QCoro::Task<void> changing =
        container.read(authenticationServiceProvider).changePassword(std::move(newPassword), std::move(currentPassword));
    co_await changing;
    const QJsonObject details{{"userId", user->id},
                              {"userName", auditUserName(*user)},
                              {"changeMethod", firstTime ? "first_time_set" : "authenticated_change"}};
    co_await container.read(auditServiceProvider).logEvent(AuditAction::userPasswordChanged, details);
}

QCoro::Task<void> sendEmailVerificationIn(ProviderContainer& container, QString address)
{
    const QString normalised = address.trimmed().toLower();
    if (!accountUserNow(container))
        throw UserNotFoundException();
    QCoro::Task<AuthApiOutcome<AuthApiClient::None>> sending =
        container.read(authApiClientProvider).otpSend(normalised, otpPurposeName(OtpPurpose::verify));
    const AuthApiOutcome<AuthApiClient::None> outcome = co_await sending;
    if (outcome.isFailure())
        throw AppException(outcome.failure().message);
    if (!outcome.isOk())
        throw AppException(QStringLiteral("Failed to send verification email"));
}

QCoro::Task<void> verifyAndUpdateEmailIn(ProviderContainer& container, QString address, QString code)
{
    const QString normalised = address.trimmed().toLower();
    QCoro::Task<AuthApiOutcome<AuthApiClient::None>> checking =
        container.read(authApiClientProvider).otpVerify(normalised, otpPurposeName(OtpPurpose::verify), code);
    const AuthApiOutcome<AuthApiClient::None> outcome = co_await checking;
    if (outcome.isFailure()) {
        if (outcome.failure().code == QLatin1String("CODE_INVALID"))
            throw AppException(QStringLiteral("Invalid verification code"));
        throw AppException(outcome.failure().message);
    }
    if (outcome.isSessionInvalid())
        throw AppException(QStringLiteral("Verification failed. Please try again."));
    const std::optional<AppUser> user = accountUserNow(container);
    if (!user)
        throw UserNotFoundException();
    QCoro::Task<void> adding = container.read(authenticationServiceProvider).addEmail(normalised);
    co_await adding;
    container.invalidate(currentUserProvider);
    const QJsonObject details{{"userId", user->id},
                              {"userName", auditUserName(*user)},
                              {"updatedFields", QJsonArray{"email"}},
                              {"newEmail", normalised}};
    co_await container.read(auditServiceProvider).logEvent(AuditAction::userUpdated, details);
}

QCoro::Task<void> updateProfileIn(ProviderContainer& container, QString firstName, QString lastName)
{
    std::optional<AppUser> user = accountUserNow(container);
    if (!user)
        throw AppException(QStringLiteral("Not authenticated"));
    user->firstName = firstName;
    user->lastName = lastName;
    const QString userId = user->id;
    const QString userName = auditUserName(*user);
    QCoro::Task<void> storing = container.read(authenticationServiceProvider).updateProfile(std::move(*user));
    co_await storing;
    // The page shows the user as the session holds it, renewed by the change.
    container.invalidate(currentUserProvider);
    const QJsonObject details{{"userId", userId},
                              {"userName", userName},
                              {"updatedFields", QJsonArray{"firstName", "lastName"}}};
    co_await container.read(auditServiceProvider).logEvent(AuditAction::userUpdated, details);
}

QCoro::Task<void> signOutIn(ProviderContainer& container)
{
    // A sign-out that could not finish has still signed out here: the cart goes all the same.
    std::exception_ptr incomplete;
    try {
        QCoro::Task<void> signingOut = container.read(authenticationServiceProvider).signOut();
        co_await signingOut;
    } catch (const SignOutIncompleteException&) {
        incomplete = std::current_exception();
    }
    QCoro::Task<void> removing = container.read(currentCartLocalRepositoryProvider).removeCart();
    co_await removing;
    if (incomplete)
        std::rethrow_exception(incomplete);
}

QCoro::Task<void> refusePhoneChange()
{
    throw AppException(MyAccountController::phoneSwitchedOff);
    co_return;
}

}  // namespace

MyAccountState MyAccountController::build(Ref& ref)
{
    m_container = &ref.container();
    return {};
}

QCoro::Task<void> MyAccountController::tracked(QCoro::Task<void> work)
{
    // The page may go while the work runs, and this controller with it.
    const CancellationToken alive = ref().cancellationToken();
    setState({MyAccountState::Kind::loading, {}});
    std::exception_ptr failure;
    try {
        co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        setState(failure ? MyAccountState{MyAccountState::Kind::failed, failure} : MyAccountState{});
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> MyAccountController::changePassword(std::optional<QString> currentPassword, QString newPassword)
{
    return changePasswordIn(*m_container, std::move(currentPassword), std::move(newPassword));
}

QCoro::Task<void> MyAccountController::sendEmailVerification(QString address)
{
    return tracked(sendEmailVerificationIn(*m_container, std::move(address)));
}

QCoro::Task<void> MyAccountController::verifyAndUpdateEmail(QString address, QString code)
{
    return tracked(verifyAndUpdateEmailIn(*m_container, std::move(address), std::move(code)));
}

QCoro::Task<void> MyAccountController::sendPhoneVerification()
{
    return tracked(refusePhoneChange());
}

QCoro::Task<void> MyAccountController::verifyAndUpdatePhone()
{
    return tracked(refusePhoneChange());
}

QCoro::Task<void> MyAccountController::updateProfile(QString firstName, QString lastName)
{
    return tracked(updateProfileIn(*m_container, std::move(firstName), std::move(lastName)));
}

QCoro::Task<void> MyAccountController::signOut()
{
    return tracked(signOutIn(*m_container));
}

}  // namespace brelvo
