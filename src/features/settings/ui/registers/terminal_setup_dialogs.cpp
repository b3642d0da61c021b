/*
 * Takes a register through connecting to, or disconnecting from, its card terminal.
 * showTerminalSetup reads the register's stored settings and hands them to paymentConfigDialog,
 * which reports settings it could not get, asks for a provider when the register has none, and
 * then opens a TerminalSetupDialog. That dialog builds its widgets from a TerminalSetupView, and
 * its primary button goes through press() to run(), which calls the register screen controller.
 * Whether a stored configuration was passed in decides between connecting and disconnecting. These
 * are coroutines whose widgets can disappear during a wait, so they check a QPointer or the
 * dialog's scope token before touching the widgets again.
 */
#include "features/settings/ui/registers/terminal_setup_dialogs.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/status_banner.h"
#include "core/app_tasks.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/payments/services/payment_api_factory.h"
#include "features/payments/services/register_payment_config.h"
#include "common_widgets/setup_dialog_frame.h"
#include "features/settings/ui/registers/register_screen_controller.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace brelvo {

namespace {

// Shared by the provider choice and the setup dialog, so the width stays the same from one step to
// the next.
constexpr int kTerminalDialogWidth = 400;

// Any tone but neutral becomes a StatusBanner; neutral gets the plain icon row built below. Both
// results carry the same object name, so a lookup by name finds the note whichever form it took.
QWidget* terminalNote(StatusTone tone, const QString& text)
{
    if (tone != StatusTone::neutral) {
        auto* box = new StatusBanner(tone, text);
        box->setObjectName(QStringLiteral("terminal-setup-note"));
        return box;
    }
    // The information box: an info icon and the text in ink, plain on the card.
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("terminal-setup-note"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(posIcon(PosIcon::infoOutline, TextTone::accent).pixmap(24, 24));
    // Top alignment keeps the icon level with the first line when the text wraps onto several.
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QLabel(text);
    words->setWordWrap(true);
    setTextRole(words, TextRole::bodyMedium, TextTone::ink);
    line->addWidget(words, 1);
    return box;
}

}  // namespace

// The view is worked out from the members m_site, m_till and m_config, not from the parameters,
// which have been moved from by then. That relies on the three being declared before m_view in the
// class, since members are initialized in declaration order.
TerminalSetupDialog::TerminalSetupDialog(ProviderContainer& container, Provider provider, Site site, Register till,
                                         std::optional<PaymentApiConfig> config, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_provider(provider),
      m_site(std::move(site)),
      m_till(std::move(till)),
      m_config(std::move(config)),
      m_view(TerminalSetupView::of(provider, m_site, m_till, m_config)),
      m_standing([](std::exception_ptr failure) { reportInterfaceError(failure, "TerminalSetupDialog"); })
{
    setObjectName(QStringLiteral("terminal-setup-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, m_view.title, kTerminalDialogWidth);
    setupParts(frame.content);

    m_cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("terminal-setup-cancel"), SetupButtonLook::text);
    // Calls done() directly because reject() is overridden to do nothing; connecting the button to
    // reject() would leave it dead. For the same reason the Escape key, which QDialog routes to
    // reject(), does not close this dialog.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_primary = new PrimaryButton(m_view.primary, [this] { press(); });
    m_primary->setObjectName(QStringLiteral("terminal-setup-primary"));
    // "Cancel" at the start, the primary button at the end.
    frame.actions->insertWidget(0, m_cancel);
    frame.actions->addWidget(m_primary);
}

// Adds the view's parts in their own order. With a stored configuration the fields are read-only
// and the result choice is disabled, so the same parts serve for entering settings and for showing
// them.
void TerminalSetupDialog::setupParts(QVBoxLayout* content)
{
    using Kind = TerminalSetupPart::Kind;
    for (const TerminalSetupPart& part : m_view.parts) {
        switch (part.kind) {
        case Kind::info: content->addWidget(terminalNote(StatusTone::neutral, part.text)); break;
        case Kind::warning: content->addWidget(terminalNote(StatusTone::actionRequired, part.text)); break;
        case Kind::hint: {
            auto* beneath = new QLabel(part.text);
            beneath->setWordWrap(true);
            setTextRole(beneath, TextRole::bodySmall, TextTone::muted);
            content->addWidget(beneath);
            break;
        }
        case Kind::field: {
            QLineEdit* edit = addField(content, part.key, part.text, part.placeholder, part.value, configured());
            if (part.secret) {
                // A secret is masked in both modes, but the eye is added only while the key is
                // being entered: a stored secret stays masked and has no button to reveal it.
                edit->setEchoMode(QLineEdit::Password);
                if (!configured())
                    addEye(content, edit);
            }
            break;
        }
        case Kind::results: setupResults(content, part.text); break;
        }
    }
}

// The button beside a secret that shows it while it is typed.
void TerminalSetupDialog::addEye(QVBoxLayout* content, QLineEdit* key)
{
    // m_eye holds a single button and the toggle handler below reads it through that member, so a
    // view is expected to have at most one secret field to type.
    m_eye = new QToolButton(key);
    m_eye->setObjectName(QStringLiteral("hit-key-eye"));
    m_eye->setCheckable(true);
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setToolTip(QStringLiteral("Show key"));
    m_eye->setIcon(posIcon(PosIcon::visibility));
    auto* line = new QHBoxLayout;
    // The position is taken before the field is removed, so the new row lands exactly where the
    // field was. For the first field of a dialog with label 0, field 1 and error 2, removal moves
    // the error to 1, and inserting the row at 1 pushes it back to 2.
    const int at = content->indexOf(key);
    content->removeWidget(key);
    line->addWidget(key, 1);
    line->addWidget(m_eye);
    content->insertLayout(at, line);
    connect(m_eye, &QToolButton::toggled, this, [this, key](bool shown) {
        key->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        m_eye->setIcon(posIcon(shown ? PosIcon::visibilityOff : PosIcon::visibility));
        m_eye->setToolTip(shown ? QStringLiteral("Hide key") : QStringLiteral("Show key"));
    });
}

// Each item shows the result's label and carries its key as item data; run() sends that key, not
// the label, when it connects the practice terminal.
void TerminalSetupDialog::setupResults(QVBoxLayout* content, const QString& label)
{
    content->addWidget(setupFieldLabel(label));
    m_result = new QComboBox;
    m_result->setObjectName(QStringLiteral("practice-result"));
    for (const PracticeTerminalResult& result : practiceTerminalResults())
        m_result->addItem(result.label, result.key);
    m_result->setCurrentIndex(m_view.resultIndex);
    m_result->setEnabled(!configured());
    content->addWidget(m_result);
}

QLineEdit* TerminalSetupDialog::addField(QLayout* layout, const QString& key, const QString& label,
                                         const QString& hint, const QString& text, bool readOnly)
{
    // The layout must be a QVBoxLayout: the cast gives null for any other kind, and the result is
    // used straight away. setupParts() passes one.
    auto* column = qobject_cast<QVBoxLayout*>(layout);
    column->addWidget(setupFieldLabel(label));
    // The entry only points at the two widgets; once they are in the layout, the dialog's widget
    // tree owns them. The key ties the field to its text in checkFields() and to the lookups in
    // run().
    Field field{.key = key, .edit = new QLineEdit(text), .error = new QLabel};
    field.edit->setObjectName(QStringLiteral("terminal-field-") + key);
    field.edit->setPlaceholderText(hint);
    field.edit->setReadOnly(readOnly);
    field.edit->setAccessibleName(label);
    field.error->setObjectName(QStringLiteral("terminal-field-error"));
    setTextRole(field.error, TextRole::bodySmall, TextTone::danger);
    field.error->hide();
    column->addWidget(field.edit);
    column->addWidget(field.error);
    m_fields.append(field);
    return field.edit;
}

QLineEdit* TerminalSetupDialog::field(const QString& key) const
{
    for (const Field& each : m_fields)
        if (each.key == key)
            return each.edit;
    return nullptr;
}

// Tests isHidden() rather than isVisible(): the latter is also false while the dialog itself is
// not shown, which would make a set message look absent.
QString TerminalSetupDialog::fieldError(const QString& key) const
{
    for (const Field& each : m_fields)
        if (each.key == key)
            return each.error->isHidden() ? QString() : each.error->text();
    return {};
}

// Gathers all the texts first, so the view can judge them together, then updates every error
// label. A field that now passes has its old message emptied and hidden, so nothing is left over
// from an earlier press.
bool TerminalSetupDialog::checkFields()
{
    QHash<QString, QString> typed;
    for (const Field& each : m_fields)
        typed.insert(each.key, each.edit->text());
    const QHash<QString, QString> errors = m_view.fieldErrors(typed);
    for (Field& each : m_fields) {
        each.error->setText(errors.value(each.key));
        each.error->setVisible(errors.contains(each.key));
    }
    return errors.isEmpty();
}

void TerminalSetupDialog::press()
{
    // A QCoro task begins running as soon as it is called, so run() has set m_busy before press()
    // returns, and a second click during the work stops here.
    if (m_busy)
        return;
    // The practice terminal has no typed input to check, only the result choice.
    if (m_provider != Provider::practice && !checkFields())
        return;
    // The work outlives a "Cancel" pressed meanwhile: it runs in the app's scope.
    m_container.read(appTasksProvider).start(run());
}

QCoro::Task<void> TerminalSetupDialog::run()
{
    // The token and the two references are taken before the first wait. After a wait the dialog
    // may be destroyed, and reaching the container through m_container would then read a dead
    // object.
    const CancellationToken standing = m_standing.token();
    ProviderContainer& container = m_container;
    RegisterScreenController& controller = container.read(registerScreenControllerProvider);
    m_busy = true;
    m_primary->setLoading(true);
    std::exception_ptr failure;
    try {
        if (m_provider == Provider::practice) {
            QCoro::Task<void> saving = configured()
                                           ? controller.disconnectPaymentApi(m_till.id)
                                           : controller.connectVirtualTerminalPaymentApi(
                                                 m_till, m_result->currentData().toString());
            co_await std::move(saving);
        } else if (!configured()) {
            // field() gives null for an unknown key, so each key asked for below must be a field
            // in the view of that provider.
            const auto text = [this](const char* key) { return field(QString::fromLatin1(key))->text(); };
            // A plain function called on the spot, not a coroutine: it reads the fields and
            // returns the controller's task, so the texts are collected before the wait begins.
            // Practice was handled above and never reaches the default branch.
            QCoro::Task<void> connecting = [&]() -> QCoro::Task<void> {
                switch (m_provider) {
                case Provider::windcave:
                    return controller.connectWindcavePaymentApi(text("hitKey"), text("hitUserId"), m_till,
                                                                text("stationId"));
                case Provider::verifone:
                    return controller.connectPaymentApi(QStringLiteral("verifone"), text("merchantName"),
                                                        text("serial"), m_till, text("merchantId"));
                default:
                    return controller.connectPaymentApi(QStringLiteral("smartpay"), text("merchantName"),
                                                        text("pairingCode"), m_till, std::nullopt,
                                                        text("registerName"));
                }
            }();
            co_await std::move(connecting);
        } else {
            // Copied before the question is shown, so the disconnect that follows the wait does
            // not need m_till.
            const QString registerId = m_till.id;
            QCoro::Task<std::optional<bool>> asking =
                showAlertDialog(this, QStringLiteral("Are you sure?"),
                                QStringLiteral("You may need to also UNPAIR in the terminal."), QStringLiteral("Cancel"),
                                QStringLiteral("Disconnect"));
            // Only an explicit true disconnects; false and no answer both leave the stored
            // settings alone.
            const std::optional<bool> answer = co_await std::move(asking);
            if (answer == true) {
                QCoro::Task<void> disconnecting = controller.disconnectPaymentApi(registerId);
                co_await std::move(disconnecting);
            }
        }
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept here and
        // shown further down.
        failure = std::current_exception();
    }
    // Cancelled meanwhile: nothing more is shown.
    if (!standing || !isVisible()) {
        // The token is tested before isVisible(), which needs a living dialog. If "Cancel" is
        // pressed while a connection is under way, a later success ends silently, and a later
        // failure goes to the error report instead of an alert.
        if (failure)
            reportInterfaceError(failure, "TerminalSetupDialog");
        co_return;
    }
    if (failure) {
        // The dialog stays open behind the alert with its typed values, so the user can correct
        // them and press again.
        QCoro::Task<void> telling = showExceptionAlertDialog(this, QStringLiteral("Error"), failure);
        co_await std::move(telling);
    } else {
        done(QDialog::Accepted);
    }
    // Checked again because the dialog may have gone while the alert was waiting.
    if (standing) {
        m_busy = false;
        m_primary->setLoading(false);
    }
}

QCoro::Task<std::optional<QString>> selectPaymentProvider(QWidget* context)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("select-payment-provider"));
    const SetupDialogFrame frame =
        buildSetupDialogFrame(dialog, QStringLiteral("Select Payment Provider"), kTerminalDialogWidth);
    // Shared between the click handlers and this coroutine, because the dialog deletes itself on
    // closing and the answer is read after that. It stays empty unless an entry is clicked.
    auto chosen = std::make_shared<std::optional<QString>>();
    // Captures by reference, which is fine only because it is called within this function; the
    // click handler inside runs later and therefore copies what it needs.
    const auto entry = [&](const QString& key, const QString& label, PosIcon icon, const QString& line = {}) {
        auto* button = setupDialogButton(line.isEmpty() ? label : label + QLatin1Char('\n') + line,
                                    QStringLiteral("provider-") + key, SetupButtonLook::text);
        button->setIcon(posIcon(icon, TextTone::accent));
        button->setProperty("textAlign", "left");
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, chosen, key] {
            *chosen = key;
            dialog->accept();
        });
        frame.content->addWidget(button);
    };
    entry(QStringLiteral("verifone"), QStringLiteral("Verifone"), PosIcon::creditCard);
    entry(QStringLiteral("smartpay"), QStringLiteral("Smartpay"), PosIcon::creditCard);
    entry(QStringLiteral("windcave"), QStringLiteral("Windcave"), PosIcon::creditCard);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    frame.content->addWidget(divider);
    entry(QStringLiteral("virtual-terminal"), QStringLiteral("Practice terminal (no real payments)"),
          PosIcon::lightbulb, QStringLiteral("Simulates a terminal for training and demos"));
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("provider-cancel"), SetupButtonLook::text);
    // This is a plain QDialog, so reject() works here and Escape closes it too, with nothing
    // chosen.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    frame.actions->addWidget(cancel);
    co_await awaitDialog(dialog);
    co_return *chosen;
}

QCoro::Task<void> paymentConfigDialog(QWidget* context, ProviderContainer& container, Site site, Register till,
                                      AsyncValue<std::optional<PaymentApiConfig>> value)
{
    QPointer<QWidget> screen(context);
    QString provider = till.paymentApi ? till.paymentApi->providerName() : QString();
    // Two levels of absence: a null pointer means no value has been read, while an empty optional
    // inside it means the read found no configuration. Both become an empty config.
    const std::optional<PaymentApiConfig>* held = value.latestValue();
    const std::optional<PaymentApiConfig> config = held ? *held : std::nullopt;
    // A register that names a provider but has no configuration stops here, since opening the
    // dialog would offer to connect it afresh. A failed read shows its error text; without an
    // error the settings count as still loading.
    if (!provider.isEmpty() && !config) {
        const std::exception_ptr failure = value.latestError();
        QCoro::Task<std::optional<bool>> telling = showAlertDialog(
            context, QStringLiteral("Terminal settings unavailable"),
            failure ? terminalSettingsErrorText(failure)
                    : QStringLiteral("Still loading this register's terminal settings. Try again in a moment."),
            std::nullopt, QStringLiteral("OK"));
        co_await std::move(telling);
        co_return;
    }
    if (provider.isEmpty()) {
        QCoro::Task<std::optional<QString>> choosing = selectPaymentProvider(context);
        const std::optional<QString> chosen = co_await std::move(choosing);
        // Ends when nothing was chosen, or when the screen was destroyed during the choice and can
        // no longer be the parent.
        if (!chosen || !screen)
            co_return;
        provider = *chosen;
    }
    // A name that matches no known provider, whether stored or chosen, ends here without a dialog.
    const std::optional<TerminalSetupDialog::Provider> kind = terminalProviderFrom(provider);
    if (!kind)
        co_return;
    auto* dialog = new TerminalSetupDialog(container, *kind, std::move(site), std::move(till), config, screen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(dialog);
}

QCoro::Task<void> showTerminalSetup(QWidget* context, ProviderContainer& container, Register till)
{
    QPointer<QWidget> screen(context);
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    if (!site)
        co_return;
    // Starts as a finished read with no configuration, so a register without a provider goes
    // straight to the provider choice.
    AsyncValue<std::optional<PaymentApiConfig>> value = AsyncValue<std::optional<PaymentApiConfig>>::data(std::nullopt);
    if (till.paymentApi && !till.paymentApi->providerName().isEmpty()) {
        try {
            QCoro::Task<std::optional<PaymentApiConfig>> reading = settledRegisterConfig(container, till.id);
            value = AsyncValue<std::optional<PaymentApiConfig>>::data(co_await std::move(reading));
        } catch (...) {
            // The failure is passed on as a value, so paymentConfigDialog can tell the user about
            // it.
            value = AsyncValue<std::optional<PaymentApiConfig>>::error(std::current_exception());
        }
    }
    if (!screen)
        co_return;
    // Kept because the register is moved into the next call, and its id is needed once that is
    // over.
    const QString registerId = till.id;
    QCoro::Task<void> setting = paymentConfigDialog(screen, container, *site, std::move(till), std::move(value));
    co_await std::move(setting);
    // Runs however the dialog ended, cancelled included; only the early returns above skip it.
    container.invalidate(terminalStatusProvider(registerId));
}

}  // namespace brelvo
