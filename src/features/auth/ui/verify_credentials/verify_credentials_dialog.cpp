/*
 * Asks for the signed-in user's e-mail address and password in a modal dialog and turns the
 * outcome into an optional bool. The result codes carry the answer: 1 for accepted, 0 for Cancel
 * and -1 for any other close, and showVerifyCredentialsDialog maps them to true, false and none.
 * verify() starts check(), which rejects blank fields and other users' addresses locally before it
 * asks the authentication service. While that request runs, m_busy blocks a second check, Cancel
 * and reject().
 */
#include "features/auth/ui/verify_credentials/verify_credentials_dialog.h"

#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "core/session/current_user.h"
#include "base/di/provider_container.h"
#include "core/theme/text_role.h"
#include "features/auth/services/authentication_service.h"
#include "utils/log_categories.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kContentWidth = 400;

// There are two layers to pass: the pointer is null when the provider has no value, and the
// optional is empty when there is no user. Both are tested before the address is read, and a user
// without an address matches nothing. Case is ignored, but the caller must have trimmed the typed
// text.
bool isSignedInUsersAddress(ProviderContainer& container, const QString& address)
{
    const std::optional<AppUser>* held = container.read(currentUserProvider).latestValue();
    if (!held || !*held || (*held)->email.isEmpty())
        return false;
    return (*held)->email.compare(address, Qt::CaseInsensitive) == 0;
}

}  // namespace

VerifyCredentialsDialog::VerifyCredentialsDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container), m_tasks(logFailureTo(lcAuth(), "VerifyCredentialsDialog"))
{
    setModal(true);
    setWindowTitle(tr("Verify Your Identity"));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Verify Your Identity"), this);
    setTextRole(title, TextRole::dialogTitle);
    layout->addWidget(title);
    setupFields(layout);
    setupActions(layout);

    // Must follow setupFields(), which creates the password field and the eye button. Without this
    // call the field would keep QLineEdit's default echo mode and show the password in plain text.
    showPassword(false);
    connect(m_eye, &QPushButton::clicked, this, [this] { showPassword(!m_passwordShown); });
    connect(m_email, &QLineEdit::returnPressed, this, &VerifyCredentialsDialog::verify);
    connect(m_password, &QLineEdit::returnPressed, this, &VerifyCredentialsDialog::verify);
    connect(m_verify, &QPushButton::clicked, this, &VerifyCredentialsDialog::verify);
    // Closes with 0, the one code that becomes false for the caller.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            done(0);
    });
    m_email->setFocus();
}

void VerifyCredentialsDialog::setupFields(QVBoxLayout* layout)
{
    auto* content = new QWidget(this);
    content->setFixedWidth(kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* line = new QLabel(tr("Enter your email and password to reset your PIN"), content);
    line->setWordWrap(true);
    setTextRole(line, TextRole::dialogBody);
    column->addWidget(line);

    m_email = new QLineEdit(content);
    m_email->setPlaceholderText(tr("Email"));
    m_email->setAccessibleName(tr("Email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    addFieldIcon(m_email, posIcon(PosIcon::email), QLineEdit::LeadingPosition);
    column->addWidget(m_email);

    auto* passwordRow = new QHBoxLayout;
    m_password = new QLineEdit(content);
    m_password->setPlaceholderText(tr("Password"));
    m_password->setAccessibleName(tr("Password"));
    addFieldIcon(m_password, posIcon(PosIcon::lock), QLineEdit::LeadingPosition);
    passwordRow->addWidget(m_password, 1);
    m_eye = new QPushButton(content);
    m_eye->setFlat(true);
    passwordRow->addWidget(m_eye);
    column->addLayout(passwordRow);

    m_error = new QLabel(content);
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::bodySmall, TextTone::danger);
    m_error->hide();
    column->addWidget(m_error);
    layout->addWidget(content);
}

void VerifyCredentialsDialog::setupActions(QVBoxLayout* layout)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setFlat(true);
    m_cancel->setAutoDefault(false);
    actions->addWidget(m_cancel);
    m_verify = new QPushButton(tr("Verify"), this);
    m_verify->setAutoDefault(false);
    // The spinner lies in a layout inside the button and so shares its area with the label, which
    // is why setBusy() empties the label while the spinner is visible.
    auto* ring = new QHBoxLayout(m_verify);
    ring->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressSpinner(20, Clock::system(), m_verify);
    m_spinner->setTone(TextTone::onAccent);
    m_spinner->hide();
    ring->addWidget(m_spinner, 0, Qt::AlignCenter);
    actions->addWidget(m_verify);
    layout->addLayout(actions);
}

void VerifyCredentialsDialog::reject()
{
    // Escape or the window's close gives no answer, which callers read as "not verified"; a
    // running check is never cut short.
    if (!m_busy)
        done(-1);
}

void VerifyCredentialsDialog::verify()
{
    if (m_busy)
        return;
    // check() runs up to its first wait before this call returns, so m_busy is already set when
    // another Enter or click arrives.
    m_tasks.start(check());
}

QCoro::Task<void> VerifyCredentialsDialog::check()
{
    const QString address = m_email->text().trimmed();
    const QString password = m_password->text();   // as typed: spaces may belong to it
    // An address of only spaces is empty after trimming and stops here, while a password of only
    // spaces goes on.
    if (address.isEmpty() || password.isEmpty()) {
        setError(tr("Please enter both email and password"));
        co_return;
    }
    // Only the signed-in user's own account may unlock the staff list; another account's
    // valid pair never reaches the service.
    if (!isSignedInUsersAddress(m_container, address)) {
        // The same words as for a pair the service refuses, so the message does not tell the two
        // cases apart.
        setError(tr("Invalid email or password"));
        co_return;
    }
    setBusy(true);
    setError(std::nullopt);
    // Taken before the wait, because afterwards the dialog and its m_tasks may be gone and only
    // this local copy can still be asked.
    const CancellationToken alive = m_tasks.token();
    bool accepted = false;
    bool failed = false;
    try {
        accepted = co_await m_container.read(authenticationServiceProvider).verifyCredentials(address, password);
    } catch (...) {
        // The failure is only noted here, so that success and failure both pass the token test
        // below before a member is touched.
        failed = true;
    }
    if (!alive)
        co_return;
    // Cleared before the outcome is handled. Left set after an error, it would keep Verify, Cancel
    // and Escape blocked with no check running.
    setBusy(false);
    if (failed)
        setError(tr("An error occurred. Please try again."));
    else if (accepted)
        done(1);
    else
        setError(tr("Invalid email or password"));
}

void VerifyCredentialsDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_verify->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_verify->setText(busy ? QString() : tr("Verify"));
    m_spinner->setVisible(busy);
}

// No value hides the line as well as emptying it, so a message from an earlier attempt disappears
// when a new check begins.
void VerifyCredentialsDialog::setError(const std::optional<QString>& error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void VerifyCredentialsDialog::showPassword(bool shown)
{
    m_passwordShown = shown;
    m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // The icon names what a press does: a crossed-out eye hides the visible characters.
    m_eye->setIcon(posIcon(shown ? PosIcon::visibilityOff : PosIcon::visibility));
    m_eye->setToolTip(shown ? tr("Hide password") : tr("Show password"));
}

QCoro::Task<std::optional<bool>> showVerifyCredentialsDialog(ProviderContainer& container, QWidget* parent)
{
    // A QPointer turns null if the parent window deletes the dialog during the wait, which is why
    // it is tested again before deleteLater().
    QPointer<VerifyCredentialsDialog> dialog = new VerifyCredentialsDialog(container, parent);
    // Deleted once answered, not on close: deleted on close, it can go before its answer reaches
    // this coroutine, which then never resumes. Its caller checks its token first, so it may end
    // with its window.
    const std::optional<int> result = co_await awaitDialogOrItsEnd(dialog);
    if (!result)
        co_return std::nullopt;
    if (dialog)
        dialog->deleteLater();
    if (*result == 1)
        co_return true;
    if (*result == 0)
        co_return false;
    // Reached for -1, and for any other code than 0 or 1, so only an explicit answer yields a
    // bool.
    co_return std::nullopt;
}

}  // namespace brelvo
