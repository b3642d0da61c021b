/*
 * Builds one dialog for two jobs, picked by whether it is given a hub: without one it registers a
 * typed code, with one it shows the code read-only and edits the alert addresses. Both ways run
 * through save(), which checks the fields, locks the buttons, awaits the write and then either
 * shows the failure in the open dialog or stores a result and closes. The two show functions at
 * the end await that closing and read the stored result before the dialog is deleted. The code
 * rule, the field helpers and the registration are free functions, so other screens can use them
 * without the dialog.
 */
#include "features/food_safety/ui/temperature_monitoring/device_form_dialog.h"

#include "base/clock_provider.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/busy_ring.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/model/email_list.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

namespace brelvo {

namespace {

constexpr int kDialogWidth = 380;

// None or blank is no list at all, which removes the recipients.
std::optional<QString> validateOptionalEmailList(const QString& text)
{
    // Only the first bad address is quoted, so a list with several mistakes reports them one save
    // at a time.
    if (const std::optional<QString> bad = firstInvalidEmail(text))
        return QStringLiteral("\"") + *bad + QStringLiteral("\" does not look like an email address");
    return std::nullopt;
}

}  // namespace

// A missing text and one of nothing but spaces get the same "type the code" message. Trimming
// comes before the pattern, so " AB-12 " passes as "AB-12" while "AB 12" fails on the inner space.
// Callers that write the code must trim it again, because only the message is returned.
std::optional<QString> validateHubCode(const std::optional<QString>& text)
{
    const QString code = text.value_or(QString()).trimmed();
    if (code.isEmpty())
        return QStringLiteral("Type the code from the sticker on the hub");
    // Static, so the pattern is built once. The anchors make it cover the whole code rather than
    // find a valid part inside a bad one.
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9_\\-]+$"));
    if (!allowed.match(code).hasMatch())
        return QStringLiteral("The code has only letters, numbers, _ and -");
    return std::nullopt;
}

// The code is taken by value because the coroutine can outlive the caller's string while the write
// is under way.
QCoro::Task<void> addHub(ProviderContainer& container, QString code)
{
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    co_await container.read(foodSafetyRemoteRepositoryProvider).createPendingActivation(*siteId, code.trimmed());
    // Reached only when the write succeeded: an exception from the await leaves the coroutine
    // first, so a refused hub causes no reload.
    container.invalidate(latestSensorReadingsProvider);
}

// Rethrows the stored exception to sort it by type. A null pointer throws nothing and ends, like
// every type other than HubChangeException, at the general text below.
QString hubSaveFailureText(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const HubChangeException& refused) {
        return refused.userMessage();
    } catch (...) {
    }
    return QStringLiteral("Could not save. Check your connection and try again.");
}

QLabel* fieldMessage(const QString& key)
{
    auto* message = new QLabel;
    message->setObjectName(key);
    message->setWordWrap(true);
    setTextRole(message, TextRole::bodySmall, TextTone::danger);
    // Hidden explicitly while it has no parent yet, so showing the dialog later does not bring up
    // an empty line; only a call such as markField's setVisible(true) does.
    message->hide();
    return message;
}

// Shows `text` under the field, or hides the message for none.
void markField(QLineEdit* field, QLabel* message, const std::optional<QString>& text)
{
    message->setText(text.value_or(QString()));
    message->setVisible(text.has_value());
    field->setProperty("error", text.has_value());
    // A style sheet rule that depends on a dynamic property is not evaluated again when the
    // property changes. Taking the style off and putting it on again makes the field pick up the
    // new "error" value.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

QLineEdit* hubCodeField(const QString& key)
{
    auto* field = new QLineEdit;
    field->setObjectName(key);
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
    addFieldIcon(field, posIcon(PosIcon::qrCode, TextTone::muted), QLineEdit::LeadingPosition);
    setMonospace(field);
    field->setMinimumHeight(48);
    return field;
}

// The order of the steps matters: setupCode() creates the field that setupActions() connects to,
// and refresh() touches both buttons and the error label, so it comes last.
DeviceFormDialog::DeviceFormDialog(ProviderContainer& container, std::optional<DeviceRecord> device, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_device(std::move(device)),
      m_tasks(logFailureTo(lcFoodSafety(), "DeviceFormDialog"))
{
    setObjectName(QStringLiteral("hub-form-dialog"));
    const bool editing = m_device.has_value();
    const SetupDialogFrame frame = buildSetupDialogFrame(
        this, editing ? QStringLiteral("Hub settings") : QStringLiteral("Add another hub"), kDialogWidth);
    frame.content->setSpacing(8);
    setupCode(frame.content);
    // Called only with a hub, since setupRecipients() reads m_device unchecked. When adding,
    // m_recipients and m_recipientsError stay null, which check() and recipientsMessage() test
    // for.
    if (editing)
        setupRecipients(frame.content);
    m_errorLabel = fieldMessage(QStringLiteral("hub-form-error"));
    frame.content->addWidget(m_errorLabel);
    frame.content->addStretch(1);
    setupActions(frame.actions);
    // Only a new code is typed; in the settings the field is read-only, so it is not given the
    // focus.
    if (!editing)
        m_code->setFocus();
    refresh();
}

void DeviceFormDialog::setupCode(QVBoxLayout* column)
{
    const bool editing = m_device.has_value();
    if (!editing) {
        auto* lead = new QLabel(
            QStringLiteral("Plug the hub into power and your router, then type the code from the sticker on it."));
        lead->setObjectName(QStringLiteral("hub-form-lead"));
        lead->setWordWrap(true);
        setTextRole(lead, TextRole::bodyMedium, TextTone::muted);
        column->addWidget(lead);
    }
    column->addWidget(setupFieldLabel(QStringLiteral("Hub code")));
    m_code = hubCodeField(QStringLiteral("hub-form-code"));
    m_code->setAccessibleName(QStringLiteral("Hub code"));
    if (editing) {
        m_code->setText(m_device->deviceId);
        // Read-only rather than disabled, so the code can still be selected and copied.
        m_code->setReadOnly(true);
    }
    column->addWidget(m_code);
    m_codeError = fieldMessage(QStringLiteral("hub-form-code-error"));
    column->addWidget(m_codeError);
}

void DeviceFormDialog::setupRecipients(QVBoxLayout* column)
{
    column->addWidget(setupFieldLabel(QStringLiteral("Who gets alerts")));
    m_recipients = new QLineEdit(m_device->alertRecipientEmails.value_or(QString()));
    m_recipients->setObjectName(QStringLiteral("hub-form-recipients"));
    m_recipients->setAccessibleName(QStringLiteral("Who gets alerts"));
    m_recipients->setPlaceholderText(QStringLiteral("Email address"));
    m_recipients->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    m_recipients->setMinimumHeight(48);
    addFieldIcon(m_recipients, posIcon(PosIcon::email, TextTone::muted), QLineEdit::LeadingPosition);
    column->addWidget(m_recipients);
    m_recipientsError = fieldMessage(QStringLiteral("hub-form-recipients-error"));
    column->addWidget(m_recipientsError);
    auto* note = new QLabel(QStringLiteral("Put a comma between addresses to send to more than one person."));
    note->setWordWrap(true);
    setTextRole(note, TextRole::bodySmall, TextTone::muted);
    column->addWidget(note);
}

// Needs m_code to exist already, for the Return connection at the end.
void DeviceFormDialog::setupActions(QHBoxLayout* actions)
{
    m_cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("hub-form-cancel"), SetupButtonLook::text);
    // Calls done() directly because reject() is overridden to do nothing; connecting the button to
    // reject() would leave the dialog open.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_save = setupDialogButton(m_device ? QStringLiteral("Save") : QStringLiteral("Connect"),
                               QStringLiteral("hub-form-save"), SetupButtonLook::filled);
    addBusyRing(m_save, BusyRingPlace::label, m_container.read(clockProvider));
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    // Return in the code field starts save() without going through the button, so a disabled
    // button does not stop it. The m_saving test inside save() does.
    connect(m_code, &QLineEdit::returnPressed, this, [this] { m_tasks.start(save()); });
}

QString DeviceFormDialog::codeMessage() const
{
    // Asks isHidden() rather than isVisible(): a child of a dialog that is not on screen is never
    // visible, yet its message may already be set.
    return m_codeError->isHidden() ? QString() : m_codeError->text();
}

QString DeviceFormDialog::recipientsMessage() const
{
    return !m_recipientsError || m_recipientsError->isHidden() ? QString() : m_recipientsError->text();
}

// Brings the buttons and the error line in step with m_saving and m_error; call it after changing
// either. Cancel is off during a save too, and as reject() does nothing, the user cannot dismiss
// the dialog until the write has ended.
void DeviceFormDialog::refresh()
{
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving);
    setButtonBusy(m_save, m_saving);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

bool DeviceFormDialog::check()
{
    // The read-only code of a hub is checked too: a hub whose id breaks the rule keeps its
    // recipients.
    const std::optional<QString> codeProblem = validateHubCode(m_code->text());
    markField(m_code, m_codeError, codeProblem);
    // Both fields are checked before the result is formed, so a bad code and a bad address are
    // marked in the same pass. Without a recipients field the list counts as valid.
    std::optional<QString> listProblem;
    if (m_recipients) {
        listProblem = validateOptionalEmailList(m_recipients->text());
        markField(m_recipients, m_recipientsError, listProblem);
    }
    return !codeProblem && !listProblem;
}

QCoro::Task<void> DeviceFormDialog::save()
{
    if (m_saving || !check())
        co_return;
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    m_saving = true;
    // The error of an earlier attempt is cleared before refresh(), so it does not stand beside the
    // busy ring of the new one.
    m_error.reset();
    refresh();
    // Taken before the first await, while m_tasks surely exists; afterwards the token is what
    // tells whether the dialog may still be used.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    std::optional<DeviceRecord> updated;
    const QString code = m_code->text().trimmed();
    try {
        if (m_device) {
            const QString normalized = normalizedEmailList(m_recipients->text());
            // A list that normalizes to nothing becomes none instead of an empty string. The same
            // value goes to the table and into the updated record, so the two agree.
            const std::optional<QString> recipients = normalized.isEmpty() ? std::nullopt : std::optional(normalized);
            co_await container.read(foodSafetyRemoteRepositoryProvider)
                .updateDeviceAlertRecipientEmails(*siteId, m_device->deviceId, recipients);
            // Only the settings branch reloads here; when adding, addHub() does it.
            container.invalidate(latestSensorReadingsProvider);
            updated = m_device->copyWith(recipients, !recipients.has_value());
        } else {
            co_await addHub(container, code);
        }
    } catch (...) {
        // Kept instead of handled on the spot, so that success and failure both pass the log line
        // and the token check below before the form is changed.
        failure = std::current_exception();
    }
    if (failure)
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("hub form: save failed (") + ErrorLogger::errorText(failure)
                                               + QStringLiteral(")");
    // The failure is logged even when the dialog's tasks were cancelled, but its members and
    // widgets are left alone from here on.
    if (!alive)
        co_return;
    if (failure) {
        // Enables the buttons again through refresh(), with the typed text still in the fields, so
        // the user can try again.
        m_saving = false;
        m_error = hubSaveFailureText(failure);
        refresh();
        co_return;
    }
    // The result must be stored before done(), because the show functions read it once the dialog
    // has closed.
    if (m_device)
        m_saved = updated;
    else
        m_registered = code;
    done(QDialog::Accepted);
}

QCoro::Task<std::optional<QString>> showAddDeviceDialog(QWidget* context, ProviderContainer& container)
{
    // Held by a QPointer because the parent window may be destroyed, and the dialog with it, while
    // the coroutine waits; the result is then none.
    QPointer<DeviceFormDialog> dialog =
        new DeviceFormDialog(container, std::nullopt, context ? context->window() : nullptr);
    co_await awaitDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Copied out before the deletion is asked for. After Cancel the member was never set, so the
    // caller gets none.
    const std::optional<QString> code = dialog->registeredCode();
    dialog->deleteLater();
    co_return code;
}

QCoro::Task<std::optional<DeviceRecord>> showEditDeviceDialog(QWidget* context, ProviderContainer& container,
                                                              DeviceRecord device)
{
    QPointer<DeviceFormDialog> dialog =
        new DeviceFormDialog(container, std::move(device), context ? context->window() : nullptr);
    co_await awaitDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Empty unless save() ended well, so a cancelled dialog and one destroyed with its window look
    // the same to the caller.
    const std::optional<DeviceRecord> saved = dialog->savedDevice();
    dialog->deleteLater();
    co_return saved;
}

}  // namespace brelvo
