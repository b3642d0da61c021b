#pragma once

// Opens a dialog and waits for its answer without a nested event loop: the caller's coroutine
// resumes when the dialog finishes, and everything else keeps running meanwhile.

#include "base/async/cancellation_token.h"
#include "base/async/shared_result.h"

#include <QDialog>
#include <QPointer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

// A dialog that deletes itself on close is deleted once the answer is in: closing posts its
// deletion ahead of the resume, which would then go with it and never come.
inline QCoro::Task<int> awaitDialog(QDialog* dialog)
{
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const QPointer<QDialog> shown(dialog);
    dialog->open();
    const int answer = co_await qCoro(dialog, &QDialog::finished);
    if (deleteOnClose && shown)
        shown->deleteLater();
    co_return answer;
}

// The same for a dialog its owner's work waits on: cancelling `cancel` (the owner's scope, as
// it goes) ends the wait with QDialog::Rejected, so the waiting work is freed with its owner
// instead of waiting on for an answer that never comes. The caller checks the token after it.
inline QCoro::Task<int> awaitDialog(QDialog* dialog, CancellationToken cancel)
{
    auto answer = std::make_shared<SharedResult<int>>();
    const QMetaObject::Connection finished =
        QObject::connect(dialog, &QDialog::finished, [answer](int result) { answer->setValue(result); });
    const CancellationRegistration registration = cancel.onCancel([answer] { answer->setValue(QDialog::Rejected); });
    if (!answer->isDone())
        dialog->open();
    const int result = co_await *answer;
    QObject::disconnect(finished);
    co_return result;
}

}  // namespace brelvo
