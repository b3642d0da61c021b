#include "common_widgets/desktop_share_sheet.h"

#include "common_widgets/await_dialog.h"
#include "exceptions/app_exception.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace brelvo {

DesktopShareSheet::DesktopShareSheet(SavePath savePath, std::shared_ptr<UrlOpener> opener)
    : m_savePath(savePath ? std::move(savePath) : SavePath(&DesktopShareSheet::askSavePath)),
      m_opener(opener ? std::move(opener) : std::shared_ptr<UrlOpener>(UrlOpener::desktop()))
{
}

QCoro::Task<std::optional<QString>> DesktopShareSheet::askSavePath(QString fileName, QString mimeType)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog =
        new QFileDialog(QApplication::activeWindow(), QStringLiteral("Save"), QDir(folder).filePath(fileName));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!mimeType.isEmpty())
        dialog->setMimeTypeFilters({mimeType});
    dialog->selectFile(fileName);
    const int answer = co_await awaitDialog(dialog.data());
    if (answer != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}

QCoro::Task<void> DesktopShareSheet::shareFile(QByteArray bytes, QString fileName, QString mimeType, QString text)
{
    co_await shareFileWithOutcome(std::move(bytes), std::move(fileName), std::move(mimeType), std::move(text));
}

QCoro::Task<ShareOutcome> DesktopShareSheet::shareFileWithOutcome(QByteArray bytes, QString fileName, QString mimeType,
                                                                  QString)
{
    QCoro::Task<std::optional<QString>> asking = m_savePath(fileName, mimeType);
    const std::optional<QString> path = co_await std::move(asking);
    if (!path || path->isEmpty())
        co_return ShareOutcome::dismissed;
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppException(QStringLiteral("Could not save %1: %2").arg(*path, file.errorString()));
    const QUrl address = QUrl::fromLocalFile(*path);
    QCoro::Task<bool> opening = m_opener->openExternal(address);
    co_await std::move(opening);
    co_return ShareOutcome::shared;
}

}  // namespace brelvo
