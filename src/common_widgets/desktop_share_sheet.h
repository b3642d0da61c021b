#pragma once

// The desktop's share sheet: a save dialog proposing the file's name, then the saved file opened
// in the application the desktop chooses for it. A cancelled save does nothing; a file saved
// stays saved when the desktop cannot open it.

#include "base/di/provider.h"
#include "utils/share_sheet.h"
#include "utils/url_opener.h"
#include "utils/url_opener_provider.h"

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

class DesktopShareSheet : public ShareSheet {
public:
    // Where to save a file proposed under a name: none when the user cancels.
    using SavePath = std::function<QCoro::Task<std::optional<QString>>(QString fileName, QString mimeType)>;

    // By default a save dialog in the documents folder and the desktop's opener.
    explicit DesktopShareSheet(SavePath savePath = {}, std::shared_ptr<UrlOpener> opener = {});

    // Throws AppException when the file cannot be written.
    QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString mimeType, QString text) override;
    // Dismissed when the save is cancelled.
    QCoro::Task<ShareOutcome> shareFileWithOutcome(QByteArray bytes, QString fileName, QString mimeType,
                                                   QString text) override;
    // The name is the one the user saved under.
    QCoro::Task<ShareResult> shareFileWithResult(QByteArray bytes, QString fileName, QString mimeType,
                                                 QString text) override;

    // The save dialog ("save-file-dialog") over the active window.
    static QCoro::Task<std::optional<QString>> askSavePath(QString fileName, QString mimeType);

private:
    SavePath m_savePath;
    std::shared_ptr<UrlOpener> m_opener;
};

// `shareSaying` with its messages in the snack bar of `messages`'s window, while `messages` is
// shown: the saved text in the success tone, a failure in the danger tone.
QCoro::Task<std::optional<ShareResult>> shareTelling(ShareSheet& sheet, QWidget* messages, QByteArray bytes,
                                                     QString fileName, QString mimeType, QString text,
                                                     QString failureLead);

// Opens what it saved with the application's opener.
inline const Provider<ShareSheet> shareSheetProvider{[](Ref& ref) {
    UrlOpener& opener = ref.read(urlOpenerProvider);
    return std::make_unique<DesktopShareSheet>(DesktopShareSheet::SavePath{},
                                               std::shared_ptr<UrlOpener>(&opener, [](UrlOpener*) {}));
}};

}  // namespace brelvo
