#pragma once

// Opens a dialog and waits for its answer without a nested event loop: the caller's coroutine
// resumes when the dialog finishes, and everything else keeps running meanwhile.

#include <QDialog>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

namespace brelvo {

inline QCoro::Task<int> awaitDialog(QDialog* dialog)
{
    dialog->open();
    co_return co_await qCoro(dialog, &QDialog::finished);
}

}  // namespace brelvo
