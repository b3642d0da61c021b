#pragma once

// Waiting on a dialog that may go unanswered with its window (a sign-out, the window closing).

#include "base/async/shared_result.h"

#include <QCoreApplication>
#include <QDialog>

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
inline QCoro::Task<std::optional<int>> awaitDialogOrItsEnd(QDialog* dialog)
{
    auto answer = std::make_shared<SharedResult<std::optional<int>>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer, result] { answer->setValue(result); }, Qt::QueuedConnection);
    });
    // A resume still queued would come only once the event loop runs again, and never when the
    // window goes as the program ends.
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer->setValue(std::nullopt); });
    dialog->open();
    co_return co_await *answer;
}

}  // namespace brelvo
