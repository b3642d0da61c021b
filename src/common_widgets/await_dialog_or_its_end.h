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
// destroyed unanswered ends the wait with nothing, so the waiting work is freed instead of
// waiting for ever. That end resumes the caller inside the destruction of the dialog and its
// parent: only for callers that then touch nothing, not even the dialog, but what they hold.
inline QCoro::Task<std::optional<int>> awaitDialogOrItsEnd(QDialog* dialog)
{
    auto answer = std::make_shared<SharedResult<std::optional<int>>>();
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, answered](int result) {
        *answered = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer, result] { answer->setValue(result); }, Qt::QueuedConnection);
    });
    QObject::connect(dialog, &QObject::destroyed, [answer, answered] {
        if (!*answered)
            answer->setValue(std::nullopt);
    });
    dialog->open();
    co_return co_await *answer;
}

}  // namespace brelvo
