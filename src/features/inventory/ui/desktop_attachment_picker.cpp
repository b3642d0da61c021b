/*
 * Asks for one existing file through a Qt dialog and hands back its path and name, waiting in a
 * coroutine so the event loop keeps running.
 */
#include "features/inventory/ui/desktop_attachment_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

namespace brelvo {

// Extensions come without their dot: "pdf" and "jpg" give "Documents and photos (*.pdf *.jpg)".
QString attachmentNameFilter(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return QStringLiteral("Documents and photos (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

QCoro::Task<std::optional<PickedFile>> DesktopAttachmentPicker::pickFile(QStringList extensions)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), QStringLiteral("Choose a file"),
                                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(attachmentNameFilter(extensions));
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog belongs to the active window, so it can be destroyed during the wait; the
    // QPointer is then null and nothing is picked.
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (answer != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    const QString path = chosen.front();
    co_return PickedFile{path, QFileInfo(path).fileName(), std::nullopt};
}

}  // namespace brelvo
