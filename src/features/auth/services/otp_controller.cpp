#include "features/auth/services/otp_controller.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "features/auth/services/authentication_service.h"
#include "features/auth/services/sign_in_audit.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/auth/services/signup_progress.h"
#include "utils/log_categories.h"

#include <QHash>

namespace brelvo {

namespace {

const QString kFailedToResend = QStringLiteral("Failed to resend");

}  // namespace

size_t qHash(const OtpKey& key, size_t seed)
{
    return qHashMulti(seed, key.identifier, static_cast<int>(key.channel));
}

const ProviderFamily<OtpController, OtpKey> otpControllerProvider{AutoDispose, [](Ref& ref, const OtpKey& key) {
    return std::make_shared<OtpController>(ref.container(), ref.read(clockProvider), key);
}};

OtpView otpViewOf(const OtpState& state, bool signup, bool offerPassword)
{
    const QString lead = offerPassword && !signup ? QStringLiteral("You don't have a password yet, so we sent a ")
                                                  : QStringLiteral("We sent a ");
    return OtpView{.state = state,
                   .signup = signup,
                   .explanation = lead + QString::number(OtpState::codeLength) + QStringLiteral("-digit code to\n")
                                  + state.identifier};
}

const ProviderFamily<OtpView, OtpKey> otpViewProvider{AutoDispose, [](Ref& ref, const OtpKey& key) {
    OtpController& controller = ref.watch(otpControllerProvider(key));
    const QMetaObject::Connection heard =
        QObject::connect(&controller, &OtpController::changed, [&ref] { ref.invalidateSelf(); });
    ref.onDispose([heard] { QObject::disconnect(heard); });
    return otpViewOf(controller.state(), ref.watch(isNewUserSignupProvider), ref.watch(offerPasswordAfterCodeProvider));
}};

OtpController::OtpController(ProviderContainer& container, Clock& clock, OtpKey key)
    : m_container(container), m_clock(clock)
{
    m_state.identifier = std::move(key.identifier);
    m_state.channel = key.channel;
}

OtpController::~OtpController()
{
    m_alive.cancel();
}

void OtpController::update(const std::function<void(OtpState&)>& change)
{
    m_state.error.reset();
    change(m_state);
    emit changed();
}

void OtpController::endRequest(std::optional<QString> error)
{
    update([&](OtpState& state) {
        state.isLoading = false;
        state.error = std::move(error);
    });
}

void OtpController::setDigitAt(int index, const QString& character)
{
    if (m_state.verified || index < 0)
        return;
    QString digits;
    for (const QChar c : character)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    update([&](OtpState& state) {
        QStringList places;
        for (const QChar c : state.code)
            places << QString(c);
        if (!digits.isEmpty()) {
            while (places.size() <= index)
                places << QString();
            places[index] = digits.left(1);
        } else if (index < places.size()) {
            places.removeAt(index);
        }
        state.code = places.join(QString()).left(OtpState::codeLength);
    });
}

void OtpController::clearCode()
{
    if (m_state.verified)
        return;
    update([](OtpState& state) { state.code.clear(); });
}

QCoro::Task<bool> OtpController::submit()
{
    const CancellationToken alive = m_alive.token();
    update([](OtpState& state) { state.submitted = true; });
    if (!m_state.canSubmit())
        co_return false;
    update([](OtpState& state) { state.isLoading = true; });

    ProviderContainer& container = m_container;
    const QString identifier = m_state.identifier;
    const QString code = m_state.code;
    std::optional<CodeSignIn> signedIn;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<CodeSignIn>> checking = container.read(authenticationServiceProvider)
                                                              .checkSigninCode(code, identifier,
                                                                               container.read(rememberSessionProvider));
        signedIn = co_await checking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (failure) {
        endRequest(staffSentence(failure, QStringLiteral("Couldn't check the code."), lcAuth()));
        co_return false;
    }
    if (!signedIn) {
        // The address is proven but has no account: account creation takes it from here.
        setHeld(container, verifiedIdentifierProvider, identifier);
        setHeld(container, verifiedSigninCodeProvider, code);
        endRequest();
        emit accountCreationNeeded();
        co_return false;
    }

    if (container.read(signupProgressProvider.notifier()).of(identifier)) {
        // The account was made on this device but its first site is not finished: account
        // creation takes it up again instead of signing in to a site choice with nothing to open.
        setHeld(container, verifiedIdentifierProvider, identifier);
        setHeld(container, signupPasswordProvider, std::nullopt);
        endRequest();
        emit accountCreationNeeded();
        co_return false;
    }
    m_pendingSignIn.emplace(signedIn->admin, signedIn->user);
    const std::optional<QString> signupPassword = container.read(signupPasswordProvider);
    if (!signupPassword && container.read(offerPasswordAfterCodeProvider)) {
        update([](OtpState& state) {
            state.isLoading = false;
            state.askingForPassword = true;
        });
        co_return false;
    }
    if (signupPassword) {
        setHeld(container, signupPasswordProvider, std::nullopt);
        // The code check put the new session's credentials in place; an account that existed
        // keeps signing in even when the chosen password cannot be applied.
        try {
            QCoro::Task<void> changing = container.read(authenticationServiceProvider).changePassword(*signupPassword);
            co_await changing;
        } catch (...) {
        }
        if (!alive)
            co_return false;
    }
    QCoro::Task<void> finishing = finishSignIn();
    co_await finishing;
    co_return true;
}

QCoro::Task<void> OtpController::finishSignIn()
{
    if (!m_pendingSignIn)
        co_return;
    const CancellationToken alive = m_alive.token();
    const auto [admin, user] = *m_pendingSignIn;
    m_pendingSignIn.reset();
    ProviderContainer& container = m_container;
    const QString identifier = m_state.identifier;
    const QString method = QStringLiteral("otp_") + otpChannelName(m_state.channel);
    setHeld(container, offerPasswordAfterCodeProvider, false);
    update([](OtpState& state) { state.isLoading = true; });
    QCoro::Task<void> starting =
        container.read(authenticationServiceProvider).establishSession(admin, container.read(rememberSessionProvider), user.id);
    co_await starting;
    if (alive) {
        update([](OtpState& state) {
            state.isLoading = false;
            state.verified = true;
            state.askingForPassword = false;
        });
    }
    logSignInEvent(container, AuditAction::userLoggedIn,
                   {{"userId", user.id}, {"userName", auditUserName(user)}, {"identifier", identifier},
                    {"loginMethod", method}});
}

QCoro::Task<bool> OtpController::savePassword(QString password)
{
    if (!m_pendingSignIn)
        co_return false;
    const CancellationToken alive = m_alive.token();
    update([](OtpState& state) { state.isLoading = true; });
    std::exception_ptr failure;
    try {
        QCoro::Task<void> changing = m_container.read(authenticationServiceProvider).changePassword(password);
        co_await changing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (failure) {
        // The pending sign-in stays, so the user can try again or go on without a password.
        endRequest(staffSentence(failure, QStringLiteral("Couldn't set the password."), lcAuth()));
        co_return false;
    }
    QCoro::Task<void> finishing = finishSignIn();
    co_await finishing;
    co_return true;
}

QCoro::Task<void> OtpController::resend()
{
    if (m_state.resendSeconds != 0 || m_state.isLoading)
        co_return;
    const CancellationToken alive = m_alive.token();
    update([](OtpState& state) { state.isLoading = true; });
    std::optional<QString> error = kFailedToResend;
    try {
        QCoro::Task<AuthApiOutcome<AuthApiClient::None>> sending =
            m_container.read(authApiClientProvider).otpSend(m_state.identifier, otpPurposeName(OtpPurpose::signin));
        const AuthApiOutcome<AuthApiClient::None> outcome = co_await sending;
        if (outcome.isOk())
            error.reset();
        else if (outcome.isFailure())
            error = outcome.failure().message;
    } catch (...) {
    }
    if (!alive)
        co_return;
    if (!error)
        startResendCountdown();
    endRequest(error);
}

void OtpController::startResendCountdown()
{
    m_countdown = TimerHandle();
    update([](OtpState& state) { state.resendSeconds = resendCountdownSeconds; });
    m_countdown = m_clock.repeating(std::chrono::seconds(1), [this] {
        if (m_state.resendSeconds >= 2) {
            update([](OtpState& state) { --state.resendSeconds; });
            return;
        }
        update([](OtpState& state) { state.resendSeconds = 0; });
        m_countdown = TimerHandle();
    });
}

}  // namespace brelvo
