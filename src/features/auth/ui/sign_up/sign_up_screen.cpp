/*
 * Runs the sign-up form, which has two faces decided by m_method: empty means the first form, a
 * found method means the address already has an account. Continue checks the address, then either
 * switches to the second form or sends a code, fills the sign-in holders and routes to "/otp".
 * Text edits and controller changes end in refresh(), which works out the form again from
 * m_method, m_checked and busy(). WelcomeScreen uses the same controller provider, so the loading
 * and failure status is shared with it. Requests run in m_tasks, and the token is tested after a
 * wait before the page is touched.
 */
#include "features/auth/ui/sign_up/sign_up_screen.h"

#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "base/di/provider_container.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/frame/auth_page_parts.h"
#include "features/auth/ui/identifier_input/phone_email_input.h"
#include "features/auth/services/welcome_controllers.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Reading the notifier gives the object that performs requests; reading the provider itself, as
// busy() does, gives its current WelcomeStatus.
WelcomeScreenController& signUpController(ProviderContainer& container)
{
    return container.read(welcomeScreenControllerProvider.notifier());
}

}  // namespace

SignUpScreen::SignUpScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_emailText(new QLineEdit),
      m_passwordText(new QLineEdit),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "SignUpScreen"); })
{
    setObjectName(QStringLiteral("SignUpScreen"));
    QVBoxLayout* layout = authPageColumn(this);
    QWidget* content = layout->parentWidget();

    // Filled in before textChanged is connected below, so this does not call refresh() while the
    // widgets it needs are still missing.
    m_emailText->setText(container.read(signupCandidateEmailProvider).value_or(QString()));
    // Focus goes to the address only when there is none yet; an address carried over from another
    // page leaves it alone.
    const bool startsEmpty = m_emailText->text().isEmpty();

    layout->addWidget(new AuthLogo(68, content), 0, Qt::AlignHCenter);
    m_heading = authHeading(tr("Create your account"), content);
    layout->addWidget(m_heading);
    m_subheading = authLine(tr("Your email and a password. We'll email you a code to confirm the address."), content);
    layout->addWidget(m_subheading);

    m_emailInput = new PhoneEmailInput(container, m_emailText, {.onSubmit = {}, .autofocus = startsEmpty}, content);
    layout->addWidget(m_emailInput);
    m_passwordField = new AuthPasswordField(m_passwordText,
                                            {.label = tr("Choose a password"),
                                             .helperText = tr("At least 8 characters"),
                                             .autofocus = false,
                                             .isNewPassword = true},
                                            content);
    layout->addWidget(m_passwordField);
    // One autofill group, so a password manager saves the pair together.
    m_emailText->setProperty("autofillGroup", QStringLiteral("signUp"));
    m_passwordText->setProperty("autofillGroup", QStringLiteral("signUp"));
    connect(m_passwordField, &AuthPasswordField::submitted, this, [this] {
        if (mayContinue())
            continueSignUp();
    });

    m_banner = new StatusBanner(StatusTone::actionRequired, QString(), {}, content);
    layout->addWidget(m_banner);
    m_main = new AuthPrimaryButton(tr("Continue"), content);
    connect(m_main, &QPushButton::clicked, this, &SignUpScreen::pressMain);
    layout->addWidget(m_main);

    m_signInRow = new QWidget(content);
    auto* row = new QHBoxLayout(m_signInRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(authLine(tr("Already have an account?"), m_signInRow));
    m_signInLink = authTextButton(tr("Sign in"), m_signInRow);
    connect(m_signInLink, &QPushButton::clicked, this, &SignUpScreen::signIn);
    row->addWidget(m_signInLink);
    row->addStretch(1);
    layout->addWidget(m_signInRow);
    m_forgot = authTextButton(tr("Forgot password?"), content);
    connect(m_forgot, &QPushButton::clicked, this, &SignUpScreen::forgot);
    layout->addWidget(m_forgot);

    // Connected only now because refresh() uses the banner, the main button, the sign-in row and
    // the links, which must all exist by then.
    connect(m_emailText, &QLineEdit::textChanged, this, &SignUpScreen::refresh);
    connect(m_passwordText, &QLineEdit::textChanged, this, &SignUpScreen::refresh);
    m_consumer.watch(welcomeScreenControllerProvider, [this](const WelcomeStatus&) { refresh(); });
    refresh();
}

bool SignUpScreen::busy() const
{
    return m_container.read(welcomeScreenControllerProvider).isLoading();
}

// The one form of the address used for checking, sending and comparing: " Ab " and "ab" both give
// "ab", so a change of case or outer spaces is not a new address.
QString SignUpScreen::address() const
{
    return m_emailText->text().trimmed().toLower();
}

// Also the gate for Enter in the password field. Seven characters are refused and eight spaces are
// accepted, provided there is an address and no request is running.
bool SignUpScreen::mayContinue() const
{
    // Any characters count, and none are trimmed.
    return !address().isEmpty() && m_passwordText->text().size() >= kMinimumPasswordLength && !busy();
}

void SignUpScreen::refresh()
{
    // Another address than the one checked brings back the first form.
    if (m_checked && *m_checked != address()) {
        // Both go together: a set m_method promises that m_checked is set too, and the banner text
        // below dereferences it. This must come before exists is computed, or the old account's
        // banner would stay for one more refresh.
        m_checked.reset();
        m_method.reset();
    }
    const bool loading = busy();
    const bool exists = m_method.has_value();
    m_passwordText->setEnabled(!loading);
    m_banner->setVisible(exists);
    m_signInRow->setVisible(!exists);
    m_forgot->setVisible(exists && *m_method != SigninMethod::code);
    m_signInLink->setEnabled(!loading);
    m_forgot->setEnabled(!loading);
    if (exists) {
        m_banner->messageLabel()->setText(tr("There is already an account for ") + *m_checked + QStringLiteral("\n")
                                          + tr("Sign in to use it. To start a separate business, use a different email."));
        m_main->setText(*m_method == SigninMethod::code ? tr("Email me a code to sign in") : tr("Sign in"));
        // Neither action of the second form uses the password typed here, so its length does not
        // hold the button back.
        m_main->setAllowed(true);
    } else {
        m_main->setText(tr("Continue"));
        m_main->setAllowed(mayContinue());
    }
    m_main->setLoading(loading);
}

// Chooses by the same m_method that refresh() used for the button's label, so a new method needs a
// branch in both places to keep the label and the action in step.
void SignUpScreen::pressMain()
{
    if (!m_method)
        continueSignUp();
    else if (*m_method == SigninMethod::code)
        emailCode();
    else
        signIn();
}

// Reads the status the last request left behind, so call it straight after that request, before
// another one replaces the status. Nothing is shown unless the status is a failure.
void SignUpScreen::showControllerError()
{
    const WelcomeStatus& status = m_container.read(welcomeScreenControllerProvider);
    if (status.isFailed())
        SnackBar::showOn(this, status.message());
}

void SignUpScreen::continueSignUp()
{
    // Address and password are copied at the press, so edits made while the requests run do not
    // change what is checked, sent or held.
    const QString typed = address();
    const QString password = m_passwordText->text();
    m_tasks.start([this, typed, password](CancellationToken alive) -> QCoro::Task<void> {
        QCoro::Task<std::optional<SigninMethod>> checking = signUpController(m_container).checkEmail(typed);
        const std::optional<SigninMethod> method = co_await checking;
        if (!alive)
            co_return;
        // An empty result means the check itself failed, which differs from SigninMethod::none,
        // the answer for an address without an account.
        if (!method) {
            showControllerError();
            co_return;
        }
        if (*method != SigninMethod::none) {
            // Both are set before refresh(). If the field holds another address by now, refresh()
            // finds the mismatch and drops the result at once.
            m_method = method;
            m_checked = typed;
            refresh();
            co_return;
        }
        QCoro::Task<bool> sending = sendCode(typed, alive);
        // False covers a failure that sendCode has already shown as well as a page that is gone,
        // so there is nothing left to report.
        if (!co_await sending)
            co_return;
        // The holders change only after the code went, so a failed request leaves them as they
        // were. They are filled before the route changes, so the next page finds them ready.
        setHeld(m_container, signupCandidateEmailProvider, std::nullopt);
        setHeld(m_container, signupPasswordProvider, password);
        setHeld(m_container, isNewUserSignupProvider, true);
        setHeld(m_container, offerPasswordAfterCodeProvider, false);
        setHeld(m_container, rememberSessionProvider, true);
        setHeld(m_container, pendingOtpProvider, PendingOtp{OtpChannel::email, typed});
        m_container.read(appRouterProvider).go(QStringLiteral("/otp"));
    });
}

// The path for an existing account that signs in by code. It skips checkEmail, because the second
// form is only reached with a checked address.
void SignUpScreen::emailCode()
{
    const QString typed = address();
    m_tasks.start([this, typed](CancellationToken alive) -> QCoro::Task<void> {
        QCoro::Task<bool> sending = sendCode(typed, alive);
        if (!co_await sending)
            co_return;
        setHeld(m_container, signupCandidateEmailProvider, std::nullopt);
        // Clears the held password, so one left from an earlier sign-up attempt is not carried
        // into the sign-in of an existing account.
        setHeld(m_container, signupPasswordProvider, std::nullopt);
        setHeld(m_container, isNewUserSignupProvider, false);
        setHeld(m_container, offerPasswordAfterCodeProvider, true);
        setHeld(m_container, rememberSessionProvider, true);
        setHeld(m_container, pendingOtpProvider, PendingOtp{OtpChannel::email, typed});
        m_container.read(appRouterProvider).go(QStringLiteral("/otp"));
    });
}

// True when the code went and the page is still shown; a failure is shown here.
QCoro::Task<bool> SignUpScreen::sendCode(QString typed, CancellationToken alive)
{
    QCoro::Task<bool> sending = signUpController(m_container).signInWithEmailOrPhone(typed, true);
    const bool sent = co_await sending;
    // Tested before showControllerError(), which uses this widget.
    if (!alive)
        co_return false;
    if (!sent)
        showControllerError();
    co_return sent;
}

void SignUpScreen::signIn()
{
    setHeld(m_container, signupCandidateEmailProvider, std::nullopt);
    // The holder gets a value even when the field is blank, so WelcomeScreen opens on its sign-in
    // step and not on its doors. Letter case is kept here; WelcomeScreen lowers it itself when it
    // reads the field.
    setHeld(m_container, welcomePrefillProvider, m_emailText->text().trimmed());
    m_container.read(appRouterProvider).goNamed(routeName(AppRoute::welcome));
}

void SignUpScreen::forgot()
{
    setHeld(m_container, signupCandidateEmailProvider, std::nullopt);
    setHeld(m_container, welcomePrefillProvider, address());
    m_container.read(appRouterProvider).goNamed(routeName(AppRoute::forgotPassword));
}

}  // namespace brelvo
