/*
 * Saves shared bytes to a path the user picks and then tries to open the file. `shareFile()` and
 * `shareFileWithOutcome()` only narrow the answer of `shareFileWithResult()`, which does the work
 * in order: ask for a path, write, open. The path question and the opener are supplied at
 * construction, so either can be replaced. `shareTelling()` wraps a share sheet and shows its
 * messages on a widget that may vanish meanwhile.
 */
#include "common_widgets/desktop_share_sheet.h"

#include "common_widgets/file_dialog_answer.h"
#include "common_widgets/snack_bar.h"
#include "exceptions/app_exception.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
    // With no active window the parent is null and the dialog stands on its own.
    auto* dialog =
        new QFileDialog(QApplication::activeWindow(), QStringLiteral("Save"), QDir(folder).filePath(fileName));
    dialog->setObjectName(QStringLiteral("save-file-dialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // `AnyFile` accepts a name that does not exist yet, as a new file's does not.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!mimeType.isEmpty())
        dialog->setMimeTypeFilters({mimeType});
    dialog->selectFile(fileName);
    const QStringList chosen = co_await chosenFiles(dialog);
    // The list is tested first because `constFirst()` needs an element; an empty name counts as a
    // cancel too.
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}

QCoro::Task<void> DesktopShareSheet::shareFile(QByteArray bytes, QString fileName, QString mimeType, QString text)
{
    co_await shareFileWithOutcome(std::move(bytes), std::move(fileName), std::move(mimeType), std::move(text));
}

QCoro::Task<ShareOutcome> DesktopShareSheet::shareFileWithOutcome(QByteArray bytes, QString fileName, QString mimeType,
                                                                  QString text)
{
    const ShareResult result =
        co_await shareFileWithResult(std::move(bytes), std::move(fileName), std::move(mimeType), std::move(text));
    co_return result.outcome;
}

QCoro::Task<ShareResult> DesktopShareSheet::shareFileWithResult(QByteArray bytes, QString fileName, QString mimeType,
                                                                QString)
{
    // The sheet must outlive this wait, since `m_opener` is used after it.
    QCoro::Task<std::optional<QString>> asking = m_savePath(fileName, mimeType);
    const std::optional<QString> path = co_await std::move(asking);
    if (!path || path->isEmpty())
        co_return ShareResult{ShareOutcome::dismissed, {}};
    QSaveFile file(*path);
    // `QSaveFile` writes to a temporary file and puts it in place only on `commit()`, so a failed
    // or short write leaves a file already at that path as it was. The tests stop at the first
    // failure, before any commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppException(QStringLiteral("Could not save %1: %2").arg(*path, file.errorString()));
    // The file is saved whatever the desktop makes of opening it.
    try {
        QCoro::Task<bool> opening = m_opener->openExternal(QUrl::fromLocalFile(*path));
        // The answer is ignored and exceptions are swallowed, so `shared` means saved, not opened.
        co_await std::move(opening);
    } catch (...) {
    }
    // Taken from the chosen path: a file proposed as "a.pdf" but saved as "b.pdf" is reported as
    // "b.pdf".
    co_return ShareResult{ShareOutcome::shared, QFileInfo(*path).fileName()};
}

QCoro::Task<std::optional<ShareResult>> shareTelling(ShareSheet& sheet, QWidget* messages, QByteArray bytes,
                                                     QString fileName, QString mimeType, QString text,
                                                     QString failureLead)
{
    // `messages` can be destroyed while the save dialog is open; the message is then dropped, as
    // it is when the widget is hidden. `sheet` is a plain reference and has to live until the task
    // ends.
    const QPointer<QWidget> shown(messages);
    co_return co_await shareSaying(sheet, std::move(bytes), std::move(fileName), std::move(mimeType), std::move(text),
                                   std::move(failureLead), [shown](const QString& message, bool failed) {
                                       if (shown && shown->isVisible())
                                           SnackBar::showOn(shown, message,
                                                            failed ? SnackBar::Tone::danger : SnackBar::Tone::success);
                                   });
}

}  // namespace brelvo
