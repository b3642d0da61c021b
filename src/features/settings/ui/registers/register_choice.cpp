/*
 * Lets the user change which register this device sells as, in two steps. pickRegisterToSellAs
 * lists the site's registers in a dialog, and a choice other than the current one goes on to
 * switchThisDevice, which spells out the consequences and asks for confirmation. Only a confirmed
 * answer reaches the register service; cancelling at either step leaves everything as it was. Both
 * steps are coroutines that wait on dialogs, so whatever they use afterwards must still be alive
 * then.
 */
#include "features/settings/ui/registers/register_choice.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/window_overlay.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/payments/services/payment_api_factory.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/settings/services/register_providers.h"
#include "features/settings/services/register_service.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

// Builds one button per register, in the order given. The dialog is parented to the whole window
// of `parent`, so it can be destroyed along with that window while someone is waiting for its
// result.
RegisterChoiceDialog::RegisterChoiceDialog(const QList<Register>& registers, const std::optional<QString>& currentId,
                                           QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr)
{
    setObjectName(QStringLiteral("register-choice-dialog"));
    setModal(true);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(320);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(4);
    auto* heading = new QLabel(QStringLiteral("Switch this device to"));
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(heading);
    for (const Register& till : registers) {
        // With no current id this is false for every register, so no row is marked.
        const bool now = currentId == till.id;
        auto* option = new QPushButton;
        option->setObjectName(QStringLiteral("register-") + till.id);
        option->setProperty("variant", "text");
        option->setMinimumHeight(now ? 64 : 48);
        auto* row = new QHBoxLayout(option);
        row->addWidget(new IconView(posIcon(now ? PosIcon::checkCircle : PosIcon::emptyCircle,
                                            now ? TextTone::accent : TextTone::muted),
                                    20));
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(new QLabel(till.name));
        if (now) {
            auto* mark = new QLabel(QStringLiteral("Now"));
            setTextRole(mark, TextRole::labelSmall, TextTone::muted);
            names->addWidget(mark);
        }
        row->addLayout(names, 1);
        // `till` is captured by value: the loop's reference points into the caller's list, which
        // the button's handler must not depend on.
        connect(option, &QPushButton::clicked, this, [this, till] {
            // Stored before accept(), so the choice is already there when the waiting coroutine
            // sees Accepted.
            m_chosen = till;
            accept();
        });
        column->addWidget(option);
    }
}

// Finds the button by the object name given in the constructor; null when the list has no register
// with that id.
QPushButton* RegisterChoiceDialog::option(const QString& registerId) const
{
    return findChild<QPushButton*>(QStringLiteral("register-") + registerId);
}

// Builds the confirmation text as four paragraphs: receipts, cards, cash, and a closing line about
// other devices. Printers named Bar and Hall give "Receipts print on Bar, Hall."
QString switchThisDeviceText(const Register& till, const QList<PrinterDevice>& receiptPrinters)
{
    QStringList paragraphs;
    if (receiptPrinters.isEmpty()) {
        paragraphs << till.name + QStringLiteral(" prints no receipts.");
    } else {
        QStringList names;
        for (const PrinterDevice& printer : receiptPrinters)
            names << printer.name;
        paragraphs << QStringLiteral("Receipts print on ") + names.join(QStringLiteral(", ")) + QStringLiteral(".");
    }
    // A register without a payment API and one whose provider name is empty both count as having
    // no card terminal.
    const QString provider = till.paymentApi ? till.paymentApi->providerName() : QString();
    paragraphs << (provider.isEmpty() ? till.name + QStringLiteral(" has no card terminal.")
                                      : QStringLiteral("Cards go to its ") + terminalProviderName(provider)
                                            + QStringLiteral(" terminal."));
    paragraphs << (till.isOpen() ? QStringLiteral("Cash goes into ") + till.name + QStringLiteral("'s count.")
                                 : till.name
                                       + QStringLiteral(" is not open: you open it before the first sale, and its "
                                                        "cash is counted on its own."));
    paragraphs << QStringLiteral("Other devices are not changed.");
    return paragraphs.join(QStringLiteral("\n\n"));
}

QCoro::Task<void> pickRegisterToSellAs(QWidget* context, ProviderContainer& container)
{
    // The screen may be destroyed while the dialog is up, so it is held by a QPointer and checked
    // before the second dialog is shown over it.
    QPointer<QWidget> screen = context;
    // Two levels can be empty here: no value yet gives a null pointer, and a loaded value may hold
    // no site. Both are passed on as nullopt.
    const std::optional<Site>* site = container.read(currentSiteProvider).latestValue();
    const QList<Register> registers = registersToSellOn(site ? *site : std::nullopt);
    const std::optional<QString> currentId = container.read(currentRegisterIdProvider);
    QPointer<RegisterChoiceDialog> dialog = new RegisterChoiceDialog(registers, currentId, context);
    const int outcome = co_await awaitDialog(dialog);
    std::optional<Register> chosen;
    // The dialog can have gone with its window during the wait, so the outcome alone is not enough
    // to read from it.
    if (dialog && outcome == QDialog::Accepted)
        chosen = dialog->chosen();
    if (dialog)
        dialog->deleteLater();
    // Picking the register already in use ends here, without a confirmation.
    if (!chosen || chosen->id == currentId || !screen)
        co_return;
    QCoro::Task<void> switching = switchThisDevice(screen, container, *chosen);
    co_await std::move(switching);
}

// `till` is taken by value so that it lives in the coroutine's own frame across the wait.
// `container` is only a reference and must outlive the answer; `context` is not used after the
// dialog is awaited.
QCoro::Task<void> switchThisDevice(QWidget* context, ProviderContainer& container, Register till)
{
    const QList<PrinterDevice> printers = container.read(printSetupNowProvider).receiptPrinters(till.id, true);
    const QString title = QStringLiteral("Switch this device to ") + till.name + QStringLiteral("?");
    const std::optional<QString> text = switchThisDeviceText(till, printers);
    const std::optional<QString> cancel = QStringLiteral("Cancel");
    const std::optional<QString> confirm = QStringLiteral("Switch to ") + till.name;
    QCoro::Task<std::optional<bool>> asking = showAlertDialog(context, title, text, cancel, confirm);
    const std::optional<bool> answer = co_await std::move(asking);
    // An empty answer compares unequal to true, so a dialog that ends without one counts as a
    // refusal.
    if (answer == true)
        container.read(registerServiceProvider).switchRegister(till.id);
}

}  // namespace brelvo
