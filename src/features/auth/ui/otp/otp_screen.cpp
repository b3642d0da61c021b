/*
 * Runs the code step of signing in, followed where the state asks for it by an offer to set a
 * password. Both steps are built once as sibling views, and refresh() shows one of them and copies
 * the current OtpView into the widgets. User actions go to the OtpController, mostly as tasks in
 * m_tasks, and their results come back through the watched view. Exits made by the page itself set
 * m_left first, because the destructor otherwise takes the closing as a Back and clears the held
 * sign-in values.
 */
#include "features/auth/ui/otp/otp_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/otp_input_widget.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/frame/auth_page_parts.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// The helper text under the password field states this number in words of its own, so the two must
// change together.
constexpr int kMinimumPasswordLength = 8;

// Makes a view with a vertical layout already installed. The builders below rely on that when they
// cast view->layout() to QVBoxLayout.
QWidget* column(QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    return view;
}

}  // namespace

OtpScreen::OtpScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "OtpScreen"); })
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AuthScaffold(content));

    const std::optional<PendingOtp> pending = container.read(pendingOtpProvider);
    // Without a pending code there is nothing to verify. This path leaves m_controller null and
    // builds neither view, which is why refresh() and the destructor test the pointer.
    if (!pending) {
        layout->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
        // Waits for the event loop so that the constructor has finished before the message is
        // shown and the route changes.
        QTimer::singleShot(0, this, [this] {
            m_left = true;
            SnackBar::showLeaving(this, tr("Please enter your email or phone first"));
            m_container.read(appRouterProvider).goNamed(routeName(AppRoute::welcome));
        });
        return;
    }

    m_key = OtpKey{pending->identifier, pending->channel};
    const auto& provider = otpControllerProvider(*m_key);
    // The callback is empty on purpose: the subscription held in m_keep keeps the provider in use
    // while m_controller points at its controller.
    m_keep = container.listen(provider, [](const auto&) {});
    m_controller = &container.read(provider);
    connect(m_controller, &OtpController::accountCreationNeeded, this, [this] {
        m_left = true;   // left for account creation, not popped
        m_container.read(appRouterProvider).go(QStringLiteral("/create-account"));
    });

    m_codeView = buildCodeView();
    m_passwordView = buildPasswordView();
    layout->addWidget(m_codeView);
    layout->addWidget(m_passwordView);
    // Comes after both views are built, since refresh() touches widgets of each of them.
    m_consumer.watch(otpViewProvider(*m_key), [this](const OtpView&) { refresh(); });
}

OtpScreen::~OtpScreen()
{
    // Popped by Back: the code step is abandoned with what it was handed.
    if (m_controller && !m_left) {
        // Reached only when no exit set m_left. The other exits decide for themselves which of
        // these values the next page still needs, so a new exit must set the flag before it
        // navigates.
        setHeld(m_container, pendingOtpProvider, std::nullopt);
        setHeld(m_container, isNewUserSignupProvider, false);
        setHeld(m_container, offerPasswordAfterCodeProvider, false);
        setHeld(m_container, signupPasswordProvider, std::nullopt);
    }
}

// Some widgets start without text or callbacks here; refresh() fills in the explanation, the
// resend label and the configuration of the code boxes.
QWidget* OtpScreen::buildCodeView()
{
    QWidget* view = column(this);
    auto* layout = static_cast<QVBoxLayout*>(view->layout());
    m_badge = new AuthBadge(PosIcon::lock, view);
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    m_heading = authHeading(tr("Check your email"), view);
    layout->addWidget(m_heading);
    m_explanation = authLine(QString(), view);
    layout->addWidget(m_explanation);
    m_boxes = new OtpInputWidget({}, view);
    layout->addWidget(m_boxes);
    m_continue = new AuthPrimaryButton(tr("Continue"), view);
    connect(m_continue, &QPushButton::clicked, this, &OtpScreen::submit);
    layout->addWidget(m_continue);
    m_resend = authTextButton(QString(), view);
    // Nothing follows the resend on this page, so the task is started as it is; the countdown and
    // any error show up through the state.
    connect(m_resend, &QPushButton::clicked, this, [this] { m_tasks.start(m_controller->resend()); });
    layout->addWidget(m_resend);
    m_differentEmail = authTextButton(tr("Use a different email"), view);
    connect(m_differentEmail, &QPushButton::clicked, this, &OtpScreen::useDifferentEmail);
    layout->addWidget(m_differentEmail);
    return view;
}

QWidget* OtpScreen::buildPasswordView()
{
    QWidget* view = column(this);
    auto* layout = static_cast<QVBoxLayout*>(view->layout());
    layout->addWidget(new AuthBadge(PosIcon::password, view), 0, Qt::AlignHCenter);
    layout->addWidget(authHeading(tr("Set a password"), view));
    layout->addWidget(authLine(tr("Next time, sign in with your password. No waiting for an email at the counter."), view));
    m_passwordText = new QLineEdit;
    m_passwordField = new AuthPasswordField(
        m_passwordText, {.label = tr("Password"), .helperText = tr("At least 8 characters"), .autofocus = true}, view);
    // Each edit runs refresh(), which is what enables or disables Save while the user types.
    connect(m_passwordText, &QLineEdit::textChanged, this, &OtpScreen::refresh);
    connect(m_passwordField, &AuthPasswordField::submitted, this, [this] {
        // Submitting from the field does not pass through the Save button, so the same condition
        // has to be tested here.
        if (maySavePassword())
            savePassword();
    });
    layout->addWidget(m_passwordField);
    m_passwordError = authErrorLine(view);
    layout->addWidget(m_passwordError);
    m_save = new AuthPrimaryButton(tr("Save"), view);
    connect(m_save, &QPushButton::clicked, this, &OtpScreen::savePassword);
    layout->addWidget(m_save);
    m_notNow = authTextButton(tr("Not now"), view);
    connect(m_notNow, &QPushButton::clicked, this, &OtpScreen::notNow);
    layout->addWidget(m_notNow);
    // Hidden until refresh() finds that the state asks for a password.
    view->hide();
    return view;
}

// Seven characters are refused and eight accepted, provided that nothing is loading. The text is
// counted as typed, without trimming.
bool OtpScreen::maySavePassword() const
{
    return m_passwordText->text().size() >= kMinimumPasswordLength && !m_controller->state().isLoading;
}

// Brings every changeable widget in line with the current state. It reads the view afresh instead
// of taking it as a parameter, so the text field's signal can call it as well as the watcher.
void OtpScreen::refresh()
{
    if (!m_controller)
        return;
    const OtpView view = m_container.read(otpViewProvider(*m_key));
    const OtpState& state = view.state;

    m_codeView->setVisible(!state.askingForPassword);
    m_passwordView->setVisible(state.askingForPassword);

    m_badge->setIcon(view.signup ? PosIcon::markEmailRead : PosIcon::lock);
    m_explanation->setText(view.explanation);
    // The single error of the state is shown in one place only: at the code boxes during the code
    // step, and in the password error line during the password step.
    m_boxes->setConfig({.onChanged = [this](const QString& code) { setCode(code); },
                        .onCompleted = [this](const QString& code) { setCode(code); },
                        .errorText = state.askingForPassword ? std::nullopt : state.error,
                        .onSubmit = [this] {
                            // Asks the controller again, because this callback runs later than the
                            // refresh that installed it and the state may have moved on.
                            if (m_controller->state().canSubmit())
                                submit();
                        }});
    m_continue->setAllowed(state.canSubmit());
    m_continue->setLoading(state.isLoading);
    // With 12 seconds left the button is disabled and reads "Send a new code in 12s"; at 0, with
    // nothing loading, it can be pressed.
    const bool mayResend = state.resendSeconds == 0 && !state.isLoading;
    m_resend->setEnabled(mayResend);
    m_resend->setText(mayResend ? tr("Send a new code") : tr("Send a new code in %1s").arg(state.resendSeconds));
    m_differentEmail->setEnabled(!state.isLoading);

    m_passwordField->field()->setEnabled(!state.isLoading);
    showAuthError(m_passwordError, state.askingForPassword ? state.error : std::nullopt);
    m_save->setAllowed(maySavePassword());
    m_save->setLoading(state.isLoading);
    m_notNow->setEnabled(!state.isLoading);
}

void OtpScreen::setCode(const QString& text)
{
    OtpController& controller = m_container.read(otpControllerProvider({m_key->identifier, OtpChannel::email}));
    // Clearing first removes digits left over from a longer entry. If "123" becomes "12",
    // positions 0 and 1 are written again and the old "3" is gone.
    controller.clearCode();
    for (int i = 0; i < text.size(); ++i)
        controller.setDigitAt(i, text.mid(i, 1));
}

void OtpScreen::submit()
{
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        // Read before the wait, so it tells what the user set out to do when submitting, whatever
        // changes in the meantime.
        const bool signup = m_container.read(isNewUserSignupProvider);
        const bool signedIn = co_await m_controller->submit();
        // The page may be gone after the wait, so alive is tested before any member is used. A
        // failed submission also ends here and leaves the user on the page.
        if (!alive || !signedIn)
            co_return;
        // A sign-up that ends in a plain sign-in means the account existed already; a missing
        // account is announced by accountCreationNeeded instead.
        if (signup) {
            setHeld(m_container, isNewUserSignupProvider, false);
            appMessengerKey.showSnackBar(tr("You already had an account, so we've signed you in."));
        }
        leave();
    });
}

void OtpScreen::savePassword()
{
    const QString password = m_passwordText->text();
    // The password is captured by value, so later edits of the field do not affect the save in
    // progress.
    m_tasks.start([this, password](CancellationToken alive) -> QCoro::Task<void> {
        const bool saved = co_await m_controller->savePassword(password);
        if (!alive || !saved)
            co_return;
        appMessengerKey.showSnackBar(tr("Password saved."));
        leave();
    });
}

void OtpScreen::notNow()
{
    m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
        // No password is stored here; finishSignIn() completes the sign-in and the page then
        // leaves in the same way as after a save.
        co_await m_controller->finishSignIn();
        if (alive)
            leave();
    });
}

void OtpScreen::leave()
{
    // Set before navigating, since the route change can destroy this page and the destructor reads
    // the flag.
    m_left = true;
    setHeld(m_container, pendingOtpProvider, std::nullopt);
    m_container.read(appRouterProvider).goNamed(routeName(AppRoute::home));
}

void OtpScreen::useDifferentEmail()
{
    m_left = true;
    // Copied out first because the identifier is handed on to the next page after the pending code
    // has been dropped.
    const QString identifier = m_key->identifier;
    setHeld(m_container, pendingOtpProvider, std::nullopt);
    setHeld(m_container, offerPasswordAfterCodeProvider, false);
    // Someone signing up returns to the sign-up page with the address as candidate; anyone else
    // returns to the welcome page with it as prefill.
    if (m_container.read(isNewUserSignupProvider)) {
        setHeld(m_container, signupCandidateEmailProvider, identifier);
        m_container.read(appRouterProvider).goNamed(routeName(AppRoute::signUp));
    } else {
        setHeld(m_container, welcomePrefillProvider, identifier);
        m_container.read(appRouterProvider).goNamed(routeName(AppRoute::welcome));
    }
}

}  // namespace brelvo
