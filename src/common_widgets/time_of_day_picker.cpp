/*
 * Shows a small dialog with one time field and suspends until it closes. The dialog deletes itself
 * on closing, so the picked time travels out through a shared value rather than through the field.
 */
#include "common_widgets/time_of_day_picker.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/setup_dialog_frame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace brelvo {

// `help` and `initial` are taken by value, so the coroutine owns them; `context` is used only
// before the wait.
QCoro::Task<std::optional<QTime>> pickTimeOfDay(QWidget* context, QString help, QTime initial)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("time-of-day-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, help, 240);
    auto* edit = new QTimeEdit(initial);
    edit->setObjectName(QStringLiteral("time-of-day"));
    // Hours run from 00 to 23: five past seven in the evening reads 19:05.
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    frame.content->addWidget(edit);
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("time-of-day-cancel"), SetupButtonLook::text);
    auto* ok = setupDialogButton(QStringLiteral("OK"), QStringLiteral("time-of-day-ok"), SetupButtonLook::filled);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(ok);
    // Shared by the coroutine and the slot below, which copies the time while the field still
    // exists.
    auto chosen = std::make_shared<QTime>();
    QObject::connect(dialog, &QDialog::accepted, edit, [chosen, edit] { *chosen = edit->time(); });
    if (co_await awaitDialog(dialog) != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

}  // namespace brelvo
