/*
 * Offers a set of freshly generated PINs in a dialog and returns the one the user taps. The staff
 * list is awaited first, since new PINs are generated against it, and the dialog is built only
 * after that. Storing the PIN is left to the caller.
 */
#include "features/settings/ui/staff/set_pin_dialog.h"

#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/setup_dialog_frame.h"
#include "core/session/staff_list.h"
#include "core/theme/text_role.h"
#include "features/settings/services/staff_pins.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace brelvo {

QCoro::Task<std::optional<QString>> showSetPinCodeDialog(QWidget* context, ProviderContainer& container)
{
    // The wait for the staff list gives the context widget time to be destroyed; the QPointer
    // turns null when that happens.
    QPointer<QWidget> over(context);
    const QList<Staff> staff = co_await settledValue(container, staffListFutureProvider);
    RandomSource& random = container.read(staffPinRandomProvider);
    QStringList offered;
    // Counts the PINs actually gathered and not the calls made, so a call that adds none is simply
    // followed by another.
    while (offered.size() < kOfferedPins)
        generateAndAddUniquePin(offered, staff, random);
    // The raw pointer is only tested for null here. A context that was given and has since gone
    // ends the call with no PIN, while a call made with no context at all goes on and opens a
    // dialog without a parent.
    if (context && !over)
        co_return std::nullopt;

    auto* dialog = new QDialog(over ? over->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("set-pin-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QStringLiteral("Choose new pin code"), 280);
    // The answer lives outside the dialog because the dialog deletes itself on closing. The row
    // handlers and this coroutine share it.
    auto chosen = std::make_shared<std::optional<QString>>();
    for (const QString& pin : offered) {
        auto* row = new QPushButton(pin);
        row->setObjectName(QStringLiteral("set-pin-") + pin);
        row->setProperty("variant", "text");
        row->setMinimumHeight(48);
        setTextRole(row, TextRole::titleMedium);
        // The choice is written before accept(), which ends the wait below. Close only rejects, so
        // the answer stays empty.
        QObject::connect(row, &QPushButton::clicked, dialog, [dialog, chosen, pin] {
            *chosen = pin;
            dialog->accept();
        });
        frame.content->addWidget(row);
    }
    auto* close = setupDialogButton(QStringLiteral("Close"), QStringLiteral("set-pin-close"), SetupButtonLook::text);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    frame.actions->addWidget(close);
    co_await awaitDialogOrItsEnd(dialog);
    co_return *chosen;
}

}  // namespace brelvo
