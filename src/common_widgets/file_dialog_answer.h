#pragma once

// The answer of a file dialog, read while the dialog is still there.

#include <QStringList>

#include <QCoro/QCoroTask>

class QFileDialog;

namespace brelvo {

// Opens `dialog` and answers the files it was accepted with: none when it was cancelled or went
// unanswered with its window. The dialog is deleted once answered.
QCoro::Task<QStringList> chosenFiles(QFileDialog* dialog);

}  // namespace brelvo
