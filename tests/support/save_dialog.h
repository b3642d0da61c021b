#pragma once

// The share sheet's save dialog as a person answers it: the path put into the file name, then
// Save or Cancel pressed.

#include <QString>

#include <chrono>

class QFileDialog;

namespace brelvo::test {

// The save dialog on show, none when there is none.
QFileDialog* shownSaveDialog();

// Waits for the save dialog, puts `path` in as its file name and presses Save; false (with the
// reason on the test's output) when no save dialog came or it could not be answered.
bool answerSaveDialog(const QString& path, std::chrono::milliseconds wait = std::chrono::seconds(10));
// Waits for the save dialog and presses Cancel.
bool cancelSaveDialog(std::chrono::milliseconds wait = std::chrono::seconds(10));

}  // namespace brelvo::test
