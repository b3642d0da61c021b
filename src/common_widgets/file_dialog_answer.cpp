/*
 * Awaits the dialog's end, holding a guarded pointer because the dialog may be destroyed
 * meanwhile.
 */
#include "common_widgets/file_dialog_answer.h"

#include "common_widgets/await_dialog_or_its_end.h"

#include <QFileDialog>
#include <QPointer>

namespace brelvo {

QCoro::Task<QStringList> chosenFiles(QFileDialog* dialog)
{
    QPointer<QFileDialog> held(dialog);
    const std::optional<int> answer = co_await awaitDialogOrItsEnd(dialog);
    if (!answer || !held)
        co_return QStringList{};
    // Deletion is only queued here, so the selection can still be read below.
    held->deleteLater();
    if (*answer != QDialog::Accepted)
        co_return QStringList{};
    co_return held->selectedFiles();
}

}  // namespace brelvo
