/*
 * Asks for one existing file through a file dialog and hands back its path and bare name, or
 * nothing when no file was chosen.
 */
#include "features/inventory/ui/widgets/desktop_attachment_picker.h"

#include "common_widgets/file_dialog_answer.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace brelvo {

QString attachmentNameFilter(const QStringList& extensions)
{
    QStringList patterns;
    // Extensions must come without a dot: "pdf" becomes "*.pdf", but ".pdf" would become "*..pdf".
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return QStringLiteral("Documents and photos (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

QCoro::Task<std::optional<PickedFile>> DesktopAttachmentPicker::pickFile(QStringList extensions)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QStringLiteral("Choose a file"),
                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(attachmentNameFilter(extensions));
    const QStringList chosen = co_await chosenFiles(dialog);
    // Must come before `front()`, which may not be called on an empty list.
    if (chosen.isEmpty())
        co_return std::nullopt;
    const QString path = chosen.front();
    co_return PickedFile{path, QFileInfo(path).fileName(), std::nullopt};
}

}  // namespace brelvo
