#include "features/auth/services/reset_password_controller.h"

#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/auth_providers.h"
#include "features/auth/services/authentication_service.h"
#include "features/auth/services/sign_in_audit.h"
#include "features/auth/services/sign_in_holders.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

namespace brelvo {

const ProviderFamily<ResetPasswordController, QString> resetPasswordControllerProvider{
    AutoDispose, [](Ref& ref, const QString& identifier) {
        return std::make_shared<ResetPasswordController>(ref.container(), identifier);
    }};

ResetPasswordController::ResetPasswordController(ProviderContainer& container, QString identifier)
    : m_container(container), m_identifier(std::move(identifier))
{
}

ResetPasswordController::~ResetPasswordController()
{
    m_alive.cancel();
}

void ResetPasswordController::update(bool loading, std::optional<QString> error)
{
    m_state = {loading, std::move(error)};
    emit changed();
}

QCoro::Task<ResetOutcome> ResetPasswordController::resetPassword(QString newPassword)
{
    const CancellationToken alive = m_alive.token();
    ProviderContainer& container = m_container;
    const QString identifier = m_identifier;
    update(true);
    const std::optional<QString> code = container.read(verifiedResetCodeProvider);
    if (!code) {
        update(false, QStringLiteral("Verification expired. Please request a new code."));
        co_return ResetOutcome::failed;
    }
    bool accepted = false;
    std::optional<QString> error;
    try {
        QCoro::Task<AuthApiOutcome<AuthApiClient::None>> resetting =
            container.read(authApiClientProvider).resetPassword(identifier, *code, newPassword);
        const AuthApiOutcome<AuthApiClient::None> outcome = co_await resetting;
        if (outcome.isFailure())
            error = outcome.failure().message;
        else if (outcome.isSessionInvalid())
            error = QStringLiteral("Password reset failed. Please try again.");
        accepted = outcome.isOk();
    } catch (...) {
        error = failureAfterLead(QStringLiteral("Password reset failed: "), std::current_exception());
    }
    if (!accepted) {
        if (alive)
            update(false, error);
        co_return ResetOutcome::failed;
    }
    setHeld(container, verifiedResetCodeProvider, std::nullopt);
    try {
        QCoro::Task<AppUser> signingIn =
            container.read(authenticationServiceProvider).signIn(identifier, newPassword, false);
        const AppUser user = co_await signingIn;
        logSignInEvent(container, AuditAction::userPasswordChanged,
                       {{"userId", user.id},
                        {"userName", auditUserName(user)},
                        {"changeMethod", "password_reset"},
                        {"identifier", identifier}});
    } catch (...) {
        // The new password is in force and the code is spent: a retry here could only fail, so
        // the page sends the user to sign in with it.
        if (alive)
            update(false);
        co_return ResetOutcome::resetOnly;
    }
    if (alive)
        update(false);
    co_return ResetOutcome::signedIn;
}

}  // namespace brelvo
