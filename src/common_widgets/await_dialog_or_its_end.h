#pragma once

// Waiting on a dialog that may go unanswered with its window (a sign-out, the window closing).

#include "base/async/shared_result.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

// As awaitDialog(dialog), whose answer also resumes the caller from the event loop; but a dialog
// destroyed before its caller has resumed (unanswered, or answered with the resume still queued)
// ends the wait with nothing, so the waiting work is freed instead of waiting for ever. That end
// resumes the caller inside the destruction of the dialog and its parent: only for callers that
// then touch nothing but what they hold, not even the dialog (Qt sends a widget's `destroyed`
// from ~QWidget, so a QPointer to it still reads set then).
//
// A dialog that deletes itself on close is deleted here once its caller has the answer: closing
// posts its deletion ahead of the resume, so it would go first and take its answer with it.
inline QCoro::Task<std::optional<int>> awaitDialogOrItsEnd(QDialog* dialog)
{
    auto answer = std::make_shared<SharedResult<std::optional<int>>>();
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, deleteOnClose, dialog](int result) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [answer, result, deleteOnClose, shown = QPointer<QDialog>(dialog)] {
                answer->setValue(result);
                if (deleteOnClose && shown)
                    shown->deleteLater();
            },
            Qt::QueuedConnection);
    });
    // A resume still queued would come only once the event loop runs again, and never when the
    // window goes as the program ends.
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer->setValue(std::nullopt); });
    dialog->open();
    co_return co_await *answer;
}

}  // namespace brelvo
