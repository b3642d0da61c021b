/*
 * Builds the account page's modal forms on one shared frame and runs their checks and service
 * calls. Each form checks its fields through setMessage, which writes the message and reports
 * validity in one call, and closes through done() with a code that the page reads. The e-mail and
 * phone forms go through two steps: attempt() runs the send, showCodeStep() reveals the code
 * field, and the next submit verifies. The name form makes no service call and leaves the saving
 * to whoever reads its fields. Every coroutine runs in m_tasks and must know that the dialog is
 * still there before touching a member after a wait.
 */
#include "features/auth/ui/my_account/account_dialogs.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/window_overlay.h"
#include "base/di/provider_container.h"
#include "core/theme/text_role.h"
#include "features/auth/model/password_rule.h"
#include "features/auth/services/my_account_controller.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Dynamic property under which each field carries a pointer to its message label. It is set in
// addField, so setMessage and messageFor work just for fields made there: for another line edit
// the lookup gives null, which both dereference.
const char* const kAccountFieldMessage = "fieldMessage";

QLabel* fieldMessageLabel(const QLineEdit* field)
{
    return field->property(kAccountFieldMessage).value<QLabel*>();
}

MyAccountController& accountControllerIn(ProviderContainer& container)
{
    return container.read(myAccountControllerProvider.notifier());
}

}  // namespace

// The dialog is parented to the top-level window, not to the widget passed in, and has no parent
// when that is null. The title serves as window title and as the heading on the card;
// ChangePasswordDialog later reads it back from windowTitle().
AccountDialog::AccountDialog(const QString& title, const QString& primary, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_tasks(logFailureTo(lcAuth(), "AccountDialog"))
{
    setModal(true);
    setWindowTitle(title);
    QFrame* card = inWindowCard(this);
    card->setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(24, 24, 24, 16);
    outer->setSpacing(16);
    auto* heading = new QLabel(title, card);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    outer->addWidget(heading);
    m_column = new QVBoxLayout;
    m_column->setSpacing(8);
    outer->addLayout(m_column);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), card);
    m_cancel->setProperty("variant", "text");
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit would
    // then click one of them. With both switched off, Enter does just what the returnPressed
    // connections say, which lets a form tell Enter from a click.
    m_cancel->setAutoDefault(false);
    actions->addWidget(m_cancel);
    m_primary = new QPushButton(primary, card);
    m_primary->setAutoDefault(false);
    actions->addWidget(m_primary);
    outer->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(0); });
}

// Caption, line edit and message label share one box widget, so hiding the field's parentWidget()
// hides all three; the code step relies on that. The box starts without a parent and is adopted by
// the card when it joins m_column, whose outer layout is installed there.
QLineEdit* AccountDialog::addField(const QString& label, const QString& text)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, box);
    setTextRole(caption, TextRole::labelMedium, TextTone::muted);
    column->addWidget(caption);
    auto* field = new QLineEdit(text, box);
    field->setAccessibleName(label);
    column->addWidget(field);
    auto* message = new QLabel(box);
    message->setWordWrap(true);
    setTextRole(message, TextRole::bodySmall, TextTone::danger);
    message->hide();
    column->addWidget(message);
    field->setProperty(kAccountFieldMessage, QVariant::fromValue(message));
    m_column->addWidget(box);
    return field;
}

QLabel* AccountDialog::addNote(const QString& text)
{
    auto* note = new QLabel(text);
    note->setWordWrap(true);
    setTextRole(note, TextRole::bodySmall, TextTone::muted);
    m_column->addWidget(note);
    return note;
}

// An empty message means valid, so the return value doubles as the check's result. Hiding the
// empty label also gives its line back to the layout.
bool AccountDialog::setMessage(QLineEdit* field, const QString& message)
{
    QLabel* label = fieldMessageLabel(field);
    label->setText(message);
    label->setVisible(!message.isEmpty());
    return message.isEmpty();
}

QString AccountDialog::messageFor(const QLineEdit* field) const
{
    const QLabel* label = fieldMessageLabel(field);
    // isHidden() looks at the label's own flag. isVisible() would also be false while the dialog
    // itself is not on screen, and a message already set would read as none.
    return label->isHidden() ? QString() : label->text();
}

// The name dialog

EditNameDialog::EditNameDialog(const QString& firstName, const QString& lastName, QWidget* parent)
    : AccountDialog(tr("Edit Name"), tr("Save"), parent)
{
    m_first = addField(tr("First Name"), firstName);
    m_last = addField(tr("Last Name"), lastName);
    connect(primaryButton(), &QPushButton::clicked, this, [this] { save(savedByButton); });
    connect(m_last, &QLineEdit::returnPressed, this, [this] { save(savedByEnter); });
    m_first->setFocus();
}

// Both results are taken before they are combined, so two empty fields both show "Required" at
// once. With "" and "Lee" the first is false and the second true, and the dialog stays open.
void EditNameDialog::save(Result how)
{
    const QString required = tr("Required");
    const bool first = setMessage(m_first, m_first->text().isEmpty() ? required : QString());
    const bool last = setMessage(m_last, m_last->text().isEmpty() ? required : QString());
    if (first && last)
        done(how);
}

// The code step

void CodeStepDialog::addCodeField()
{
    m_code = addField(tr("Verification Code"));
    // The validator lets through digits alone but sets no length, and an empty field passes it
    // too. The length is judged on submit by validCode().
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_code));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    // The parent is the box from addField, so the caption and message stay hidden along with the
    // field until showCodeStep().
    m_code->parentWidget()->hide();
}

// The pattern is anchored at both ends: "1234" clears the message and returns true, while "123"
// and "12345" set it and return false.
bool CodeStepDialog::validCode()
{
    // Any length may be typed: a wrong one is the form's message, not a blocked key.
    static const QRegularExpression fourDigits(QStringLiteral(R"(\A[0-9]{4}\z)"));
    return setMessage(m_code, fourDigits.match(m_code->text().trimmed()).hasMatch() ? QString() : tr("Enter 4-digit code"));
}

// Turns an operation's exception into false, so callers need no handler of their own. The token is
// taken before the wait and tested before m_running is written, because the dialog may have been
// destroyed meanwhile. False therefore means failed or gone, and in both cases the caller must not
// touch the dialog; true means its members may be used.
QCoro::Task<bool> CodeStepDialog::attempt(QCoro::Task<void> operation)
{
    const CancellationToken alive = m_tasks.token();
    m_running = true;
    bool succeeded = true;
    try {
        co_await operation;
    } catch (...) {
        succeeded = false;
    }
    if (!alive)
        co_return false;
    m_running = false;
    co_return succeeded;
}

// Moves the form to its second step, and nothing here moves it back. The address is locked because
// the verifying submit reads it from the field again, and it has to be the one the code was
// requested for.
void CodeStepDialog::showCodeStep(QLineEdit* address)
{
    m_codeSent = true;
    address->setEnabled(false);
    m_code->parentWidget()->show();
    m_code->setFocus();
    // Qt takes a single ampersand in a button text as the mark of a shortcut key and does not draw
    // it, so the label needs escaping to show one.
    primaryButton()->setText(literalAmpersands(tr("Verify & Update")));
}

// The e-mail dialog

ChangeEmailDialog::ChangeEmailDialog(ProviderContainer& container, const QString& currentEmail, QWidget* parent)
    : CodeStepDialog(tr("Change Email"), tr("Send Code"), parent), m_container(container)
{
    QLabel* current = addNote(tr("Current: ") + currentEmail);
    setTextRole(current, TextRole::bodyMedium, TextTone::muted);
    m_email = addField(tr("New Email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    addCodeField();
    connect(primaryButton(), &QPushButton::clicked, this, &ChangeEmailDialog::submit);
    connect(m_email, &QLineEdit::returnPressed, this, &ChangeEmailDialog::submit);
    connect(codeField(), &QLineEdit::returnPressed, this, &ChangeEmailDialog::submit);
    m_email->setFocus();
}

void ChangeEmailDialog::submit()
{
    // The button stays enabled during a request and Enter keeps working, so this test is what
    // stops a second request from starting beside the first.
    if (isRunning())
        return;
    const QString address = m_email->text();
    const QString emailMessage = address.isEmpty()            ? tr("Required")
                                 : !address.contains(u'@')   ? tr("Invalid email")
                                                              : QString();
    const bool emailValid = setMessage(m_email, emailMessage);
    // Before the code is sent the code field is hidden and counts as valid, so no message is set
    // on it. Keeping the two results in variables means a wrong address does not stop the code's
    // own message from being refreshed.
    const bool codeValid = !codeSent() || validCode();
    if (emailValid && codeValid)
        m_tasks.start(run());
}

// One coroutine serves both steps, and codeSent() picks which. A failed send leaves the flag
// false, so the next submit sends again; a failed verification leaves it true, so the next one
// verifies again.
QCoro::Task<void> ChangeEmailDialog::run()
{
    MyAccountController& controller = accountControllerIn(m_container);
    const QString address = m_email->text().trimmed();
    if (codeSent()) {
        const QString code = codeField()->text().trimmed();
        QCoro::Task<void> verifying = controller.verifyAndUpdateEmail(address, code);
        if (co_await attempt(std::move(verifying)))
            done(1);
        co_return;
    }
    QCoro::Task<void> sending = controller.sendEmailVerification(address);
    if (co_await attempt(std::move(sending)))
        showCodeStep(m_email);
}

// The phone dialog

ChangePhoneDialog::ChangePhoneDialog(ProviderContainer& container, const QString& currentPhone, QWidget* parent)
    : CodeStepDialog(tr("Change Phone"), tr("Send Code"), parent), m_container(container)
{
    // A user without a phone gets no "Current:" line. An existing number is also put in the new
    // field as the starting text.
    if (!currentPhone.isEmpty()) {
        QLabel* current = addNote(tr("Current: ") + currentPhone);
        setTextRole(current, TextRole::bodyMedium, TextTone::muted);
    }
    m_phone = addField(tr("New Phone (E.164 format)"), currentPhone);
    m_phone->setPlaceholderText(QStringLiteral("+1234567890"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    addNote(tr("Include country code (e.g., +64 for NZ)"));
    addCodeField();
    connect(primaryButton(), &QPushButton::clicked, this, &ChangePhoneDialog::submit);
    connect(m_phone, &QLineEdit::returnPressed, this, &ChangePhoneDialog::submit);
    // Enter here verifies while the dialog stays open and closes it with 1 on success. The primary
    // button takes the other way through submit(), which closes first with 2.
    connect(codeField(), &QLineEdit::returnPressed, this, [this] {
        if (codeSent() && !isRunning() && validCode())
            m_tasks.start(verifyHere());
    });
    m_phone->setFocus();
}

// Puts a missing plus sign in front and writes the result back, so the user sees the number that
// was judged. "64 21 123" becomes "+64 21 123" and passes with exactly 7 digits; "+64 211" has 5
// and is too short. Blanks alone are not empty, so they turn into "+" with 0 digits and get the
// length message. Spaces and dashes are allowed because just the digits are counted.
bool ChangePhoneDialog::validPhone()
{
    if (m_phone->text().isEmpty())
        return setMessage(m_phone, tr("Required"));
    QString number = m_phone->text().trimmed();
    if (!number.startsWith(u'+')) {
        number.prepend(u'+');
        m_phone->setText(number);
    }
    const qsizetype digits = std::count_if(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
    return setMessage(m_phone, digits < 7 ? tr("Phone number too short") : QString());
}

// The phone check comes first at both steps. Without a code sent this starts the send; afterwards
// a valid code closes the dialog at once, and the page does the verifying on seeing
// verifyAfterClosing.
void ChangePhoneDialog::submit()
{
    if (isRunning() || !validPhone())
        return;
    if (!codeSent())
        m_tasks.start(send());
    else if (validCode())
        done(verifyAfterClosing);
}

QCoro::Task<void> ChangePhoneDialog::send()
{
    if (co_await attempt(accountControllerIn(m_container).sendPhoneVerification()))
        showCodeStep(m_phone);
}

QCoro::Task<void> ChangePhoneDialog::verifyHere()
{
    if (co_await attempt(accountControllerIn(m_container).verifyAndUpdatePhone()))
        done(verified);
}

// The password dialog

ChangePasswordDialog::ChangePasswordDialog(ProviderContainer& container, bool hasPassword, QWidget* parent)
    : AccountDialog(hasPassword ? tr("Change Password") : tr("Set Password"),
                    hasPassword ? tr("Change Password") : tr("Set Password"), parent),
      m_container(container), m_hasPassword(hasPassword)
{
    if (hasPassword)
        m_current = addField(tr("Current Password"));
    m_new = addField(tr("New Password"));
    m_confirm = addField(tr("Confirm Password"));
    // m_current stays null when a first password is being set, so each loop over the three fields
    // has to skip it. Every eye button toggles all fields together, not just its own.
    for (QLineEdit* field : {m_current, m_new, m_confirm}) {
        if (!field)
            continue;
        QAction* eye = addFieldButton(field, QLineEdit::TrailingPosition);
        connect(eye, &QAction::triggered, this, [this] { showPasswords(!m_shown); });
        m_eyes.push_back(eye);
    }
    // Called after the eyes are collected, since it also gives them their first icon and tooltip;
    // until then the fields would show plain text.
    showPasswords(false);

    // A layout placed on the button itself centres the ring over it. setBusy() finds the ring
    // again by its object name, so the name must be the same in both places.
    auto* ring = new QHBoxLayout(primaryButton());
    ring->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new ProgressSpinner(20, Clock::system(), primaryButton());
    spinner->setObjectName(QStringLiteral("passwordBusy"));
    spinner->setTone(TextTone::onAccent);
    spinner->hide();
    ring->addWidget(spinner, 0, Qt::AlignCenter);

    // Enter walks from current to new to confirm, and in the last field it submits.
    if (m_current)
        connect(m_current, &QLineEdit::returnPressed, this, [this] { moveOnTo(m_new); });
    connect(m_new, &QLineEdit::returnPressed, this, [this] { moveOnTo(m_confirm); });
    connect(m_confirm, &QLineEdit::returnPressed, this, &ChangePasswordDialog::submit);
    connect(primaryButton(), &QPushButton::clicked, this, &ChangePasswordDialog::submit);
    (m_current ? m_current : m_new)->setFocus();
}

// Enter goes on to the next field only while that one is still empty.
void ChangePasswordDialog::moveOnTo(QLineEdit* next)
{
    if (next->text().isEmpty())
        next->setFocus();
}

void ChangePasswordDialog::showPasswords(bool shown)
{
    m_shown = shown;
    for (QLineEdit* field : {m_current, m_new, m_confirm})
        if (field)
            field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // An open eye while the passwords show, a crossed-out one while they are hidden.
    for (QAction* eye : m_eyes) {
        eye->setIcon(posIcon(shown ? PosIcon::visibility : PosIcon::visibilityOff));
        eye->setToolTip(shown ? tr("Hide passwords") : tr("Show passwords"));
    }
}

// Each setMessage call stands left of "&& valid", so it runs even after an earlier field has
// failed. Turned round, an empty current password would skip the other two and leave their old
// messages standing.
bool ChangePasswordDialog::validate()
{
    bool valid = true;
    if (m_current)
        valid = setMessage(m_current, m_current->text().isEmpty() ? tr("Required") : QString());
    const QString password = m_new->text();
    const QString newMessage =
        password.isEmpty()                 ? tr("Cannot be empty")
        : !meetsNewPasswordRule(password) ? tr("Must be at least 8 characters long with 1 uppercase, 1 lowercase, 1 digit")
                                           : QString();
    valid = setMessage(m_new, newMessage) && valid;
    // Compared even when the new password is empty: two empty fields match, so just "Cannot be
    // empty" appears and not a second complaint below it.
    valid = setMessage(m_confirm, m_confirm->text() == password ? QString() : tr("Passwords do not match")) && valid;
    return valid;
}

void ChangePasswordDialog::submit()
{
    if (m_busy || !validate())
        return;
    m_tasks.start(change());
}

// The button's text gives way to the ring while busy. It can be restored from windowTitle()
// because the constructor passes the same string as title and as button text; if the two ever
// differ, this line has to change too. The button is not disabled, so submit() relies on m_busy.
void ChangePasswordDialog::setBusy(bool busy)
{
    m_busy = busy;
    auto* spinner = primaryButton()->findChild<ProgressSpinner*>(QStringLiteral("passwordBusy"));
    spinner->setVisible(busy);
    primaryButton()->setText(busy ? QString() : windowTitle());
}

QCoro::Task<void> ChangePasswordDialog::change()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    // Both as typed: a blank at either end belongs to the password.
    const std::optional<QString> current = m_current ? std::optional(m_current->text()) : std::nullopt;
    const QString password = m_new->text();
    setBusy(true);
    // C++ does not allow co_await inside a catch block, so the failure is carried out of it and
    // shown by the alert further down.
    std::exception_ptr failure;
    try {
        co_await accountControllerIn(container).changePassword(current, password);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the dialog gone there is nothing to lay an alert over, so a failure is reported instead
    // of lost, and no member is touched.
    if (!alive) {
        if (failure)
            reportInterfaceError(failure, "ChangePasswordDialog");
        co_return;
    }
    if (!failure) {
        setBusy(false);
        done(1);
        co_return;
    }
    // The form stays busy while the alert is open, so nothing can be submitted behind it. The
    // alert is another wait, hence the second look at the token before the fields are given back
    // with their text intact.
    co_await showExceptionAlertDialog(this, tr("Error"), failure);
    if (alive)
        setBusy(false);
}

}  // namespace brelvo
