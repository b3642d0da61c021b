/*
 * Holds the welcome page, with its doors, sign-in and password-reset variants, and a separate
 * sign-in form for username and password. WelcomeScreen keeps the typed text in two line edits
 * that outlive the step change, sends requests through the shared welcome controller and passes
 * results to other pages through the sign-in holders and the router. UsernamePasswordSignInScreen
 * instead keeps its form state in a controller: edits go there, and refresh() draws what comes
 * back. In both classes requests run in m_tasks, and the token is tested after a wait before the
 * screen is used.
 */
#include "features/auth/ui/welcome/welcome_screen.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/text_role.h"
#include "base/di/provider_container.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/frame/auth_page_parts.h"
#include "features/auth/ui/identifier_input/phone_email_input.h"
#include "features/auth/services/welcome_controllers.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/route_location.h"
#include "utils/error_handlers.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brelvo {

namespace {

const QString kCreateAccount = QStringLiteral("Create an account");

WelcomeScreenController& welcomeController(ProviderContainer& container)
{
    return container.read(welcomeScreenControllerProvider.notifier());
}

void goNamed(ProviderContainer& container, AppRoute route)
{
    container.read(appRouterProvider).goNamed(routeName(route));
}

// Used for the page content, for each step and for UsernamePasswordSignInScreen, so a change to
// the margins or the spacing of 16 reaches all of them.
QVBoxLayout* stepColumn(QWidget* step)
{
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    return layout;
}

}  // namespace

// --- WelcomeScreen ---

WelcomeScreen::WelcomeScreen(ProviderContainer& container, bool passwordReset, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_passwordReset(passwordReset),
      m_emailText(new QLineEdit), m_passwordText(new QLineEdit),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "WelcomeScreen"); })
{
    auto* content = new QWidget;
    m_column = stepColumn(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AuthScaffold(content));

    // A waiting address is used once: it lands on the sign-in step with the password to type.
    if (const std::optional<QString> prefill = container.read(welcomePrefillProvider)) {
        // Set before textChanged is connected, so no handler runs for it. A held but empty text
        // counts as well: m_prefilled becomes true and the sign-in step opens, with the focus in
        // the address field.
        m_emailText->setText(*prefill);
        m_prefilled = true;
    }
    // A message speaks of the text that was sent, so an edit to either field removes it. Before
    // the sign-in step exists setError() has no line to write to and does nothing.
    connect(m_emailText, &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });
    connect(m_passwordText, &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });

    if (m_passwordReset)
        buildReset();
    else
        showStep(m_prefilled ? Step::signIn : Step::doors);
    // Watched only after a step is built, because refresh() uses that step's widgets.
    m_consumer.watch(welcomeScreenControllerProvider, [this](const WelcomeStatus&) { refresh(); });
}

void WelcomeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_prefilled)
        return;
    // Cleared first, so hiding and showing the screen again does not empty the holder a second
    // time and lose an address stored in the meantime.
    m_prefilled = false;
    // The holder is emptied on the next turn of the event loop, outside the show event. With this
    // as the timer's context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { setHeld(m_container, welcomePrefillProvider, std::nullopt); });
}

bool WelcomeScreen::busy() const
{
    return m_container.read(welcomeScreenControllerProvider).isLoading();
}

WelcomeScreen::~WelcomeScreen()
{
    // The sign-in fields join the screen on the sign-in step only: a screen that never showed it
    // still owns them. Its work stops first, so none of it reaches them as they go.
    m_tasks.cancel();
    for (QLineEdit* field : {m_emailText, m_passwordText}) {
        // A field with a parent is deleted by that parent. In the reset variant the password field
        // never gets one, so it is freed here.
        if (!field->parent())
            delete field;
    }
}

QString WelcomeScreen::typedEmail() const
{
    return m_emailText->text().trimmed().toLower();
}

// The gate for both the main button and Enter in the password field. The password is not trimmed,
// so a single space counts as one; its length is left to the server's answer.
bool WelcomeScreen::canSignIn() const
{
    return !typedEmail().isEmpty() && !m_passwordText->text().isEmpty() && !busy();
}

void WelcomeScreen::buildDoors()
{
    // This step has no text fields. Its main button leads to sign-up, and m_main is pointed at
    // another button once the sign-in step is built.
    m_doors = new QWidget(this);
    QVBoxLayout* layout = stepColumn(m_doors);
    layout->addWidget(new AuthLogo(68, m_doors));
    layout->addWidget(authHeading(tr("Welcome to Brelvo"), m_doors));
    layout->addWidget(authLine(tr("Sales, stock, staff and food safety, on any device."), m_doors));
    m_main = new AuthPrimaryButton(kCreateAccount, m_doors);
    connect(m_main, &QPushButton::clicked, this, &WelcomeScreen::signUp);
    layout->addWidget(m_main);
    m_doorsSignIn = authOutlinedButton(tr("Sign in"), m_doors);
    connect(m_doorsSignIn, &QPushButton::clicked, this, [this] { showStep(Step::signIn); });
    layout->addWidget(m_doorsSignIn);
    m_column->addWidget(m_doors);
}

void WelcomeScreen::buildSignIn()
{
    // Decides where typing starts: with an address already there the password field takes the
    // focus, otherwise the address field does.
    const bool hasEmail = !typedEmail().isEmpty();
    m_signIn = new QWidget(this);
    QVBoxLayout* layout = stepColumn(m_signIn);
    layout->addWidget(authHeading(tr("Sign in"), m_signIn));
    // No submit action of its own: Enter there only checks the address's form.
    m_emailInput = new PhoneEmailInput(m_container, m_emailText, {.onSubmit = {}, .autofocus = !hasEmail}, m_signIn);
    layout->addWidget(m_emailInput);
    m_passwordField = new AuthPasswordField(m_passwordText, {.label = tr("Password"), .helperText = {}, .autofocus = hasEmail}, m_signIn);
    // Both fields in one autofill group, so a password manager fills them together.
    m_emailText->setProperty("autofillGroup", QStringLiteral("signIn"));
    m_passwordText->setProperty("autofillGroup", QStringLiteral("signIn"));
    connect(m_passwordField, &AuthPasswordField::submitted, this, [this] {
        if (canSignIn())
            handleSignIn();
    });
    connect(m_passwordText, &QLineEdit::textChanged, this, &WelcomeScreen::refresh);
    connect(m_emailText, &QLineEdit::textChanged, this, &WelcomeScreen::refresh);
    layout->addWidget(m_passwordField);
    m_error = authErrorLine(m_signIn);
    layout->addWidget(m_error);
    m_keep = new QCheckBox(tr("Keep me signed in on this device"), m_signIn);
    // m_keepSignedIn holds the choice and the box only mirrors it. It is set before the signal is
    // connected, and handleSignIn() and sendCode() read the member, not the box.
    m_keep->setChecked(m_keepSignedIn);
    connect(m_keep, &QCheckBox::toggled, this, [this](bool checked) { m_keepSignedIn = checked; });
    layout->addWidget(m_keep);
    m_main = new AuthPrimaryButton(tr("Sign in"), m_signIn);
    connect(m_main, &QPushButton::clicked, this, &WelcomeScreen::handleSignIn);
    layout->addWidget(m_main);

    m_links = new QBoxLayout(QBoxLayout::LeftToRight);
    m_forgot = authTextButton(tr("Forgot password?"), m_signIn);
    connect(m_forgot, &QPushButton::clicked, this, &WelcomeScreen::forgot);
    m_links->addWidget(m_forgot);
    m_emailCode = authTextButton(tr("Email me a code instead"), m_signIn);
    connect(m_emailCode, &QPushButton::clicked, this, &WelcomeScreen::handleEmailCode);
    m_links->addWidget(m_emailCode);
    layout->addLayout(m_links);
    // Installed after the links and their layout exist, because eventFilter() uses all three on
    // the first resize.
    m_signIn->installEventFilter(this);

    auto* newHere = new QHBoxLayout;
    newHere->addStretch(1);
    newHere->addWidget(authLine(tr("New to Brelvo?"), m_signIn));
    m_signUpLink = authTextButton(kCreateAccount, m_signIn);
    connect(m_signUpLink, &QPushButton::clicked, this, &WelcomeScreen::signUp);
    newHere->addWidget(m_signUpLink);
    newHere->addStretch(1);
    layout->addLayout(newHere);
    m_column->addWidget(m_signIn);
}

void WelcomeScreen::buildReset()
{
    auto* step = new QWidget(this);
    QVBoxLayout* layout = stepColumn(step);
    layout->addWidget(new AuthLogo(68, step));
    layout->addWidget(authHeading(tr("Reset Password"), step));
    layout->addWidget(authLine(tr("Enter your email to receive a verification code"), step));
    // Enter does not pass through the main button, so the tests for an empty address and a running
    // request are made here.
    m_emailInput = new PhoneEmailInput(m_container, m_emailText, {.onSubmit = [this](const QString&) {
                                                                      if (!typedEmail().isEmpty() && !busy())
                                                                          handleResetContinue();
                                                                  },
                                                                  .autofocus = true},
                                       step);
    layout->addWidget(m_emailInput);
    connect(m_emailText, &QLineEdit::textChanged, this, &WelcomeScreen::refresh);
    m_main = new AuthPrimaryButton(tr("Continue"), step);
    connect(m_main, &QPushButton::clicked, this, &WelcomeScreen::handleResetContinue);
    layout->addWidget(m_main);
    m_column->addWidget(step);
}

bool WelcomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The two links stand side by side, or one over the other on a card too narrow for both.
    if (watched == m_signIn && event->type() == QEvent::Resize) {
        // With links of 120 and 160 and a spacing of 6 the row needs 286: a step 280 wide stacks
        // them, while one of 286 or more keeps them side by side. The step has no side margins, so
        // its full width counts.
        const int wanted = m_forgot->sizeHint().width() + m_emailCode->sizeHint().width() + m_links->spacing();
        m_links->setDirection(wanted > m_signIn->width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }
    return QWidget::eventFilter(watched, event);
}

// Moves from the doors to the sign-in step, or opens on either one. Each call builds a new step
// and adds it to the column, so a step must not be entered twice.
void WelcomeScreen::showStep(Step step)
{
    m_step = step;
    if (step == Step::doors) {
        buildDoors();
        return;
    }
    if (m_doors) {
        // Hidden at once so it leaves the layout, but deleted later: the call can come from the
        // click of a button inside it, which must survive its own signal.
        m_doors->hide();
        m_doors->deleteLater();
        m_doors = nullptr;
        m_doorsSignIn = nullptr;
    }
    // Builds before refreshing, because refresh() returns early without the step and would leave
    // the new buttons in their initial state.
    buildSignIn();
    refresh();
}

void WelcomeScreen::refresh()
{
    const bool loading = busy();
    // Handled first and returned from, because the reset page has none of the links or the
    // checkbox used further down.
    if (m_passwordReset) {
        m_main->setAllowed(!typedEmail().isEmpty());
        m_main->setLoading(loading);
        return;
    }
    if (m_step == Step::doors || !m_signIn)
        return;
    m_passwordText->setEnabled(!loading);
    m_keep->setEnabled(!loading);
    m_main->setAllowed(canSignIn());
    m_main->setLoading(loading);
    m_forgot->setEnabled(!loading);
    // The code link needs an address but no password, so its rule is looser than canSignIn().
    m_emailCode->setEnabled(!loading && !typedEmail().isEmpty());
    m_signUpLink->setEnabled(!loading);
}

void WelcomeScreen::setError(std::optional<QString> text)
{
    if (m_error)
        showAuthError(m_error, text);
}

void WelcomeScreen::showControllerError()
{
    // Relies on the status left by the request that has just ended; any later request would
    // replace it.
    const WelcomeStatus& status = m_container.read(welcomeScreenControllerProvider);
    if (status.isFailed())
        SnackBar::showOn(this, status.message());
}

// Tries the password first and asks for the account's method only when that is refused. The method
// then decides the next step: a message for a password account, a code for an account that signs
// in by code, or the no-account page.
void WelcomeScreen::handleSignIn()
{
    const QString email = typedEmail();
    const QString password = m_passwordText->text();
    // Copied at the press together with the address and password, so the request uses the values
    // the user confirmed.
    const bool remember = m_keepSignedIn;
    m_tasks.start([this, email, password, remember](CancellationToken alive) -> QCoro::Task<void> {
        WelcomeScreenController& controller = welcomeController(m_container);
        const PasswordSignInResult result = co_await controller.signInWithPassword(email, password, remember);
        if (!alive || result == PasswordSignInResult::signedIn)
            co_return;   // signed in: the route table, rebuilt for the user, moves on
        // Must come before the method check: otherwise a lost connection would cost a second
        // request, and the user would wait longer for the same failure.
        if (result == PasswordSignInResult::unanswered) {
            // No answer says nothing about the password, and a method check would fail the same way.
            showControllerError();
            co_return;
        }
        // The refusal alone does not tell a wrong password from an account without one or from no
        // account at all; this check does.
        const std::optional<SigninMethod> method = co_await welcomeController(m_container).checkEmail(email);
        if (!alive)
            co_return;
        if (!method) {
            showControllerError();
        } else if (*method == SigninMethod::password) {
            setError(tr("That password isn't right."));
        } else if (*method == SigninMethod::code) {
            // Passes true, so the page after the code can offer to set a password to an account
            // that has none in use.
            co_await sendCode(email, true, alive);
        } else {
            noAccount(email);
        }
    });
}

// Unlike handleSignIn(), this asks for the method before anything is sent, so an unknown address
// gets the no-account page and no code. Password accounts may use a code too; only for them is
// offerPassword false.
void WelcomeScreen::handleEmailCode()
{
    const QString email = typedEmail();
    m_tasks.start([this, email](CancellationToken alive) -> QCoro::Task<void> {
        const std::optional<SigninMethod> method = co_await welcomeController(m_container).checkEmail(email);
        if (!alive)
            co_return;
        if (!method)
            showControllerError();
        else if (*method == SigninMethod::none)
            noAccount(email);
        else
            co_await sendCode(email, *method == SigninMethod::code, alive);
    });
}

// Shared by both sign-in paths. The first three holders are set before the request and keep their
// values if it fails, while the offer and the pending code are stored only once the code went. The
// caller passes its own token, so closing the screen ends this wait as well.
QCoro::Task<void> WelcomeScreen::sendCode(QString email, bool offerPassword, CancellationToken alive)
{
    setHeld(m_container, isNewUserSignupProvider, false);
    // An existing account needs no password for account creation, so one held from an earlier
    // sign-up is dropped.
    setHeld(m_container, signupPasswordProvider, std::nullopt);
    setHeld(m_container, rememberSessionProvider, m_keepSignedIn);
    const bool sent = co_await welcomeController(m_container).signInWithEmailOrPhone(email, true);
    if (!alive)
        co_return;
    if (!sent) {
        showControllerError();
        co_return;
    }
    setHeld(m_container, offerPasswordAfterCodeProvider, offerPassword);
    // Stored before the route changes, so the code page finds the address and the channel when it
    // opens.
    setHeld(m_container, pendingOtpProvider, PendingOtp{OtpChannel::email, email});
    m_container.read(appRouterProvider).go(QStringLiteral("/otp"));
}

void WelcomeScreen::noAccount(const QString& email)
{
    // SignUpScreen reads this holder when it is built, so the address need not be typed again
    // there.
    setHeld(m_container, signupCandidateEmailProvider, email);
    goNamed(m_container, AppRoute::noAccount);
}

void WelcomeScreen::forgot()
{
    // The constructor of this class reads the holder. It gets the text with its letter case kept,
    // since typedEmail() lowers it at each use.
    setHeld(m_container, welcomePrefillProvider, m_emailText->text().trimmed());
    goNamed(m_container, AppRoute::forgotPassword);
}

void WelcomeScreen::signUp()
{
    // Empties the candidate address, so one left by an earlier visit to the no-account page does
    // not appear in the new form.
    setHeld(m_container, signupCandidateEmailProvider, std::nullopt);
    goNamed(m_container, AppRoute::signUp);
}

// Sends the reset code without asking for the account's method. The address travels in the route
// and not in a holder, so the next page gets it from its location.
void WelcomeScreen::handleResetContinue()
{
    const QString email = typedEmail();
    m_tasks.start([this, email](CancellationToken alive) -> QCoro::Task<void> {
        const bool sent = co_await welcomeController(m_container).signInWithEmailOrPhone(email, true, true);
        if (!alive)
            co_return;
        if (!sent) {
            showControllerError();
            co_return;
        }
        // An address may contain characters such as "+" or "&" that have their own meaning in a
        // query, so it is encoded before it is joined to the path.
        m_container.read(appRouterProvider)
            .go(QStringLiteral("/reset-password-otp?identifier=") + encodeLocationComponent(email)
                + QStringLiteral("&isEmail=true"));
    });
}

// --- UsernamePasswordSignInScreen ---

namespace {

// The controller behind this form; it holds the typed values, the flags and the error that
// refresh() draws.
UsernamePasswordSignInController& formController(ProviderContainer& container)
{
    return container.read(usernamePasswordSignInControllerProvider.notifier());
}

}  // namespace

UsernamePasswordSignInScreen::UsernamePasswordSignInScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "UsernamePasswordSignInScreen"); })
{
    auto* content = new QWidget;
    QVBoxLayout* layout = stepColumn(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AuthScaffold(content));

    layout->addWidget(authHeading(tr("Sign in"), content));
    layout->addWidget(authLine(tr("Use your username and password"), content));

    m_email = new QLineEdit(content);
    m_email->setPlaceholderText(tr("Email"));
    m_email->setAccessibleName(tr("Email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    addFieldIcon(m_email, posIcon(PosIcon::email), QLineEdit::TrailingPosition);
    layout->addWidget(m_email);
    m_emailRequired = authRequiredLine(content);
    layout->addWidget(m_emailRequired);

    m_password = new QLineEdit(content);
    m_password->setPlaceholderText(tr("Password"));
    m_password->setAccessibleName(tr("Password"));
    m_eye = addFieldButton(m_password, QLineEdit::TrailingPosition);
    layout->addWidget(m_password);
    m_passwordRequired = authRequiredLine(content);
    layout->addWidget(m_passwordRequired);

    auto* forgotRow = new QHBoxLayout;
    forgotRow->addStretch(1);
    m_forgot = authTextButton(tr("Forgot Password?"), content);
    forgotRow->addWidget(m_forgot);
    layout->addLayout(forgotRow);

    m_keep = new QCheckBox(tr("Keep me signed in on this device"), content);
    layout->addWidget(m_keep);
    m_error = authErrorLine(content);
    layout->addWidget(m_error);
    m_signIn = new AuthPrimaryButton(tr("Sign in"), content);
    layout->addWidget(m_signIn);
    m_back = authTextButton(tr("Back to other options"), content);
    layout->addWidget(m_back);

    // textEdited reports only typing by the user, not setText(), so filling a field from code
    // would not reach the controller.
    connect(m_email, &QLineEdit::textEdited, this, [this](const QString& text) { formController(m_container).updateUsername(text); });
    connect(m_password, &QLineEdit::textEdited, this, [this](const QString& text) { formController(m_container).updatePassword(text); });
    connect(m_eye, &QAction::triggered, this, [this] { formController(m_container).toggleShowPassword(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { submit(true); });
    connect(m_signIn, &QPushButton::clicked, this, [this] { submit(false); });
    connect(m_keep, &QCheckBox::toggled, this, [this](bool checked) { formController(m_container).setRememberSession(checked); });
    connect(m_forgot, &QPushButton::clicked, this, [this] { goNamed(m_container, AppRoute::forgotPassword); });
    connect(m_back, &QPushButton::clicked, this, [this] { goNamed(m_container, AppRoute::welcome); });
    m_consumer.watch(usernamePasswordSignInControllerProvider, [this](const UsernamePasswordSignInState&) { refresh(); });
    m_email->setFocus();
}

// Draws the controller's state and never writes the two text fields, so the cursor and selection
// stay put while the user types.
void UsernamePasswordSignInScreen::refresh()
{
    const UsernamePasswordSignInState& state = m_container.read(usernamePasswordSignInControllerProvider);
    // The required lines wait for the first submit, so an untouched form shows none. A password of
    // only spaces counts as missing here.
    m_emailRequired->setVisible(state.submitted && state.username.trimmed().isEmpty());
    m_passwordRequired->setVisible(state.submitted && state.password.trimmed().isEmpty());
    // isVisibleTo() tells whether the line would show once the screen does. isVisible() would be
    // false while the screen itself is hidden, and the error mark would be missed.
    m_email->setProperty("error", m_emailRequired->isVisibleTo(this));
    m_password->setProperty("error", m_passwordRequired->isVisibleTo(this));
    m_password->setEchoMode(state.showPassword ? QLineEdit::Normal : QLineEdit::Password);
    // The eye shows what a press switches to.
    m_eye->setIcon(posIcon(state.showPassword ? PosIcon::visibilityOff : PosIcon::visibility));
    m_eye->setToolTip(state.showPassword ? tr("Hide password") : tr("Show password"));
    // Without the blocker setChecked() would emit toggled and send the value straight back to the
    // controller in the middle of a refresh.
    const QSignalBlocker quiet(m_keep);
    m_keep->setChecked(state.rememberSession);
    m_keep->setEnabled(!state.isLoading);
    m_forgot->setEnabled(!state.isLoading);
    m_back->setEnabled(!state.isLoading);
    showAuthError(m_error, state.errorMessage);
    m_signIn->setAllowed(state.canSubmit());
    m_signIn->setLoading(state.isLoading);
}

// Enter on an incomplete form does nothing, while a click is passed on to the controller without
// that test. The two callers differ only in this.
void UsernamePasswordSignInScreen::submit(bool fromEnter)
{
    if (fromEnter && !m_container.read(usernamePasswordSignInControllerProvider).canSubmit())
        return;
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        const bool signedIn = co_await formController(m_container).submit();
        // Moves on only after a success and while the screen still exists, so a late answer does
        // not pull the user away from another page. A failure needs no code here, since refresh()
        // shows the state's error message.
        if (alive && signedIn)
            goNamed(m_container, AppRoute::home);
    });
}

}  // namespace brelvo
