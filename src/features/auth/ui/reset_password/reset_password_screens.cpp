/*
 * Runs the last two pages of a password reset. The first page checks the emailed or texted code
 * and, on success, puts the code and the identifier into held providers before routing on. The
 * second page reads that identifier when it is built, turns back to the forgot-password route if
 * there is none, and otherwise hands the new password to a controller made for that identifier. On
 * both pages the state lives in members or the controller, and refresh() carries it to the
 * widgets. Network work runs as coroutines in m_tasks, which test a cancellation token after each
 * await before they touch the page again.
 */
#include "features/auth/ui/reset_password/reset_password_screens.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/otp_input_widget.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "core/session/auth_providers.h"
#include "features/auth/model/otp.h"
#include "features/auth/model/password_rule.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/frame/auth_page_parts.h"
#include "features/auth/services/reset_password_controller.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brelvo {

// The code page

ResetPasswordOtpScreen::ResetPasswordOtpScreen(ProviderContainer& container, QString identifier, QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(container.read(clockProvider)),
      m_identifier(std::move(identifier)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ResetPasswordOtpScreen"); })
{
    setObjectName(QStringLiteral("ResetPasswordOtpScreen"));
    QVBoxLayout* column = authPageColumn(this);
    column->addWidget(authHeading(tr("Reset Password")));
    m_explanation =
        authLine(tr("We sent a ") + QString::number(codeLength) + tr("-digit code to\n") + m_identifier);
    column->addWidget(m_explanation);
    m_boxes = new OtpInputWidget({});
    column->addWidget(m_boxes);
    m_continue = new AuthPrimaryButton(tr("Continue"));
    connect(m_continue, &QPushButton::clicked, this, &ResetPasswordOtpScreen::verify);
    column->addWidget(m_continue);
    m_resend = authTextButton(QString());
    connect(m_resend, &QPushButton::clicked, this, &ResetPasswordOtpScreen::resend);
    column->addWidget(m_resend);
    m_cancel = authTextButton(tr("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            m_container.read(appRouterProvider).go(QStringLiteral("/"));
    });
    column->addWidget(m_cancel);
    // Has to come last: it calls refresh(), which writes to the boxes and all three buttons and
    // gives the boxes their first real configuration. The page sends no code on opening, so the
    // wait before a resend starts at once.
    startCountdown();
}

void ResetPasswordOtpScreen::startCountdown()
{
    m_countdown = resendCountdownSeconds;
    // Assigning m_ticks replaces the handle of an earlier countdown. With m_countdown at 1, the
    // next tick brings it to 0, drops the handle and lets refresh() offer "Resend code"; at 2 it
    // only changes the text to "Resend in 1s".
    m_ticks = m_clock.repeating(std::chrono::seconds(1), [this] {
        if (--m_countdown <= 0)
            m_ticks = TimerHandle();
        refresh();
    });
    refresh();
}

// Called after every change to m_code, m_message, m_busy or m_countdown, since the widgets don't
// follow these by themselves.
void ResetPasswordOtpScreen::refresh()
{
    // Typing clears the old error and refreshes again, so the boxes get a configuration without
    // errorText. onCompleted is left empty: a full code is not sent until the user submits it or
    // presses Continue.
    m_boxes->setConfig({.onChanged =
                            [this](const QString& code) {
                                m_code = code;
                                m_message.reset();
                                refresh();
                            },
                        .onCompleted = {},
                        .errorText = m_message,
                        .onSubmit = [this] { verify(); }});
    m_continue->setAllowed(m_code.size() == codeLength && !m_busy);
    m_continue->setLoading(m_busy);
    const bool mayResend = m_countdown <= 0;
    m_resend->setEnabled(mayResend);
    m_resend->setText(mayResend ? tr("Resend code") : tr("Resend in %1s").arg(m_countdown));
    m_cancel->setEnabled(!m_busy);
}

void ResetPasswordOtpScreen::verify()
{
    // Repeats the button's condition because onSubmit from the boxes gets here without passing the
    // button. It also keeps a second check from starting while one is running.
    if (m_code.size() != codeLength || m_busy)
        return;
    m_tasks.start(verifyCode());
}

QCoro::Task<void> ResetPasswordOtpScreen::verifyCode()
{
    // The token, the container reference and the strings are taken as locals because the page may
    // be gone when the await returns; until the token is tested, only these may be used.
    const CancellationToken shown = m_tasks.token();
    ProviderContainer& container = m_container;
    const QString code = m_code;
    const QString identifier = m_identifier;
    m_busy = true;
    m_message.reset();
    refresh();
    std::optional<QString> message;
    try {
        QCoro::Task<AuthApiOutcome<AuthApiClient::None>> checking =
            container.read(authApiClientProvider).otpVerify(identifier, otpPurposeName(OtpPurpose::reset), code);
        const AuthApiOutcome<AuthApiClient::None> outcome = co_await checking;
        if (outcome.isOk()) {
            // Both values must be held before the route changes: the next page reads the
            // identifier in its constructor and sends the user back when it is empty.
            setHeld(container, verifiedResetCodeProvider, code);
            setHeld(container, verifiedIdentifierProvider, identifier);
            // Busy until the page goes.
            if (shown)
                container.read(appRouterProvider).goNamed(routeName(AppRoute::resetPassword));
            co_return;
        }
        // Only a failure with another code shows the server's own message. CODE_INVALID, and an
        // outcome that is neither ok nor a failure, both end in the invalid-code text.
        if (outcome.isFailure() && outcome.failure().code != QLatin1String("CODE_INVALID"))
            message = outcome.failure().message;
        else
            message = tr("Invalid code. Please try again.");
    } catch (...) {
        message = tr("Verification failed. Please try again.");
    }
    if (!shown)
        co_return;
    m_busy = false;
    m_message = message;
    refresh();
}

void ResetPasswordOtpScreen::resend()
{
    if (m_countdown > 0)
        return;
    m_tasks.start(sendAgain());
}

QCoro::Task<void> ResetPasswordOtpScreen::sendAgain()
{
    const CancellationToken shown = m_tasks.token();
    ProviderContainer& container = m_container;
    const QString identifier = m_identifier;
    m_busy = true;
    refresh();
    bool sent = false;
    try {
        QCoro::Task<AuthApiOutcome<AuthApiClient::None>> sending =
            container.read(authApiClientProvider).otpSend(identifier, otpPurposeName(OtpPurpose::reset));
        // An exception leaves sent false, so it is reported just like an answer that is not ok.
        sent = (co_await sending).isOk();
    } catch (...) {
    }
    if (!shown)
        co_return;
    // Cleared before startCountdown(), whose refresh() would otherwise still show the page as
    // busy. After a failed send the countdown is not restarted, so the user can try again right
    // away.
    m_busy = false;
    if (sent) {
        startCountdown();
        SnackBar::showOn(this, tr("Verification code sent!"));
    } else {
        m_message = tr("Failed to resend code");
    }
    refresh();
}

// The new-password page

ResetPasswordScreen::ResetPasswordScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ResetPasswordScreen"); })
{
    setObjectName(QStringLiteral("ResetPasswordScreen"));
    QVBoxLayout* column = authPageColumn(this);
    const std::optional<QString> identifier = container.read(verifiedIdentifierProvider);
    if (!identifier) {
        column->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
        // Deferred to the event loop so that the route does not change while this page is still
        // being constructed. With the page as context object, the call is dropped if the page is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            appMessengerKey.showSnackBar(tr("Please verify your email or phone first"));
            m_container.read(appRouterProvider).goNamed(routeName(AppRoute::forgotPassword));
        });
        // Leaves the page without a controller, fields or buttons, which is why refresh() and
        // submit() test m_controller first.
        return;
    }
    m_identifier = *identifier;
    const auto& provider = resetPasswordControllerProvider(m_identifier);
    // The callback is empty because changes arrive through the controller's changed signal; what
    // counts is the subscription held in m_keep.
    m_keep = container.listen(provider, [](const auto&) {});
    m_controller = &container.read(provider);
    connect(m_controller, &ResetPasswordController::changed, this, &ResetPasswordScreen::refresh);

    column->addWidget(authHeading(tr("Reset Password")));
    column->addWidget(authLine(tr("Create a new password for\n") + m_identifier));
    setupPasswords(column);
    setupActions(column);
    // Needs both setups done, as it reads the two text fields and writes to the error line and
    // buttons.
    refresh();
}

void ResetPasswordScreen::setupPasswords(QVBoxLayout* column)
{
    const auto passwordField = [this, column](QLineEdit* text, const QString& label, const QString& hint,
                                              bool autofocus) {
        text->setPlaceholderText(hint);
        addFieldIcon(text, posIcon(PosIcon::lock), QLineEdit::LeadingPosition);
        auto* field = new AuthPasswordField(text, {.label = label, .helperText = {}, .autofocus = autofocus, .isNewPassword = true});
        column->addWidget(field);
        auto* message = authErrorLine();
        message->setAlignment(Qt::AlignLeft);
        column->addWidget(message);
        connect(text, &QLineEdit::textChanged, this, &ResetPasswordScreen::refresh);
        return std::pair{field, message};
    };
    m_newText = new QLineEdit;
    m_confirmText = new QLineEdit;
    std::tie(m_new, m_newMessage) = passwordField(m_newText, tr("New Password"), tr("Enter new password"), true);
    std::tie(m_confirm, m_confirmMessage) =
        passwordField(m_confirmText, tr("Confirm New Password"), tr("Confirm new password"), false);
    // One eye for both: either flips the two fields together.
    for (AuthPasswordField* field : {m_new, m_confirm}) {
        AuthPasswordField* other = field == m_new ? m_confirm : m_new;
        connect(field->toggle(), &QAction::triggered, this, [field, other] {
            // Triggering the other eye runs this same handler for that field, and the comparison
            // ends the exchange. If New is revealed while Confirm is hidden, Confirm is triggered;
            // its handler then finds both revealed and stops. Without the test they would trigger
            // each other endlessly.
            if (other->obscured() != field->obscured())
                other->toggle()->trigger();
        });
    }
    connect(m_new, &AuthPasswordField::submitted, this, [this] { m_confirmText->setFocus(); });
    connect(m_confirm, &AuthPasswordField::submitted, this, [this] {
        if (mayReset())
            submit();
    });
}

void ResetPasswordScreen::setupActions(QVBoxLayout* column)
{
    m_error = authErrorLine();
    column->addWidget(m_error);
    m_reset = new AuthPrimaryButton(tr("Reset Password"));
    connect(m_reset, &QPushButton::clicked, this, &ResetPasswordScreen::submit);
    column->addWidget(m_reset);
    m_cancel = authTextButton(tr("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // With the identifier cleared, opening this page again leads back to verification.
        setHeld(m_container, verifiedIdentifierProvider, std::nullopt);
        m_container.read(appRouterProvider).goNamed(routeName(AppRoute::signIn));
    });
    column->addWidget(m_cancel);
}

// Requires m_controller, which it uses unchecked. The password rule is not tested here: two equal
// passwords that break it still enable the button, and submit() then explains why.
bool ResetPasswordScreen::mayReset() const
{
    // Compared exactly: a blank at an end belongs to the password.
    return !m_newText->text().isEmpty() && m_newText->text() == m_confirmText->text()
           && !m_controller->state().isLoading;
}

// Leaves the messages under the two fields alone; they change only on the next submit().
void ResetPasswordScreen::refresh()
{
    if (!m_controller)
        return;
    const ResetPasswordState& state = m_controller->state();
    showAuthError(m_error, state.error);
    m_reset->setAllowed(mayReset());
    m_reset->setLoading(state.isLoading);
    m_cancel->setEnabled(!state.isLoading);
}

void ResetPasswordScreen::submit()
{
    if (!m_controller || m_controller->state().isLoading)
        return;
    const QString password = m_newText->text();
    const QString confirmation = m_confirmText->text();
    // The two fields are judged separately, so both can show a message. An empty new password with
    // "abc" as confirmation gives "Password cannot be empty" and "Passwords do not match".
    const std::optional<QString> newMessage =
        password.isEmpty()                   ? std::optional(tr("Password cannot be empty"))
        : !meetsNewPasswordRule(password)   ? std::optional(ruleMessage)
                                             : std::nullopt;
    const std::optional<QString> confirmMessage =
        confirmation.isEmpty()      ? std::optional(tr("Please confirm your password"))
        : confirmation != password ? std::optional(tr("Passwords do not match"))
                                    : std::nullopt;
    showAuthError(m_newMessage, newMessage);
    showAuthError(m_confirmMessage, confirmMessage);
    // Nothing is sent once the identifier has been cleared, as happens after a cancel or a
    // successful reset.
    if (newMessage || confirmMessage || !m_container.read(verifiedIdentifierProvider))
        return;
    m_tasks.start([this, password](CancellationToken shown) -> QCoro::Task<void> {
        ProviderContainer& container = m_container;
        const ResetOutcome outcome = co_await m_controller->resetPassword(password);
        // After a failure the identifier stays held, so the user can try again on this page; the
        // controller's error is shown by refresh().
        if (!shown || outcome == ResetOutcome::failed)
            co_return;
        setHeld(container, verifiedIdentifierProvider, std::nullopt);
        // The password was changed but the user is not signed in, so this goes to the sign-in page
        // instead of the start route.
        if (outcome == ResetOutcome::resetOnly) {
            appMessengerKey.showSnackBar(resetButSignedOut);
            container.read(appRouterProvider).goNamed(routeName(AppRoute::signIn));
            co_return;
        }
        appMessengerKey.showSnackBar(tr("Password reset successfully! You are now logged in."));
        container.read(appRouterProvider).go(QStringLiteral("/"));
    });
}

}  // namespace brelvo
