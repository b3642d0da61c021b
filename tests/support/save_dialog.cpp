/*
 * Works a Qt save dialog from a test by finding its inner widgets by object name and acting on
 * them. Both answers wait for the dialog first and end in press; a dialog, field or button that
 * cannot be found adds a test failure and gives false.
 */
#include "save_dialog.h"

#include "run_task.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo::test {

namespace {

QFileDialog* waitForSaveDialog(std::chrono::milliseconds wait)
{
    QFileDialog* dialog = nullptr;
    // The lambda stores what it finds, and waitUntil calls it once more before returning, so the
    // pointer comes from the last look.
    waitUntil([&] { return (dialog = shownSaveDialog()) != nullptr; }, wait);
    if (!dialog)
        ADD_FAILURE() << "no save dialog came";
    return dialog;
}

bool press(QFileDialog* dialog, QDialogButtonBox::StandardButton which)
{
    // Qt gives this name to the button row of its own widget-built dialog; a native dialog has no
    // such child.
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* button = buttons ? buttons->button(which) : nullptr;
    if (!button) {
        ADD_FAILURE() << "the save dialog has no such button";
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

}  // namespace

QFileDialog* shownSaveDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* itself = qobject_cast<QFileDialog*>(top);
            itself && itself->isVisible() && itself->objectName() == QStringLiteral("save-file-dialog"))
            return itself;
        // findChildren leaves out the widget it is called on, hence the separate test of the
        // top-level widget itself above.
        for (QFileDialog* found : top->findChildren<QFileDialog*>(QStringLiteral("save-file-dialog")))
            if (found->isVisible())
                return found;
    }
    return nullptr;
}

bool answerSaveDialog(const QString& path, std::chrono::milliseconds wait)
{
    QFileDialog* dialog = waitForSaveDialog(wait);
    if (!dialog)
        return false;
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
        ADD_FAILURE() << "the save dialog has no file name field (a native dialog?)";
        return false;
    }
    // Set whole: typed key by key, the name's completer list would catch the click on Save.
    name->setText(path);
    return press(dialog, QDialogButtonBox::Save);
}

bool cancelSaveDialog(std::chrono::milliseconds wait)
{
    QFileDialog* dialog = waitForSaveDialog(wait);
    return dialog && press(dialog, QDialogButtonBox::Cancel);
}

}  // namespace brelvo::test
