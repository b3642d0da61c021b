#pragma once

// The desktop's share sheet: a save dialog proposing the file's name, then the saved file opened
// in the application the desktop chooses for it. A cancelled save does nothing.

#include "base/di/provider.h"
#include "utils/share_sheet.h"
#include "utils/url_opener.h"

#include <functional>
#include <optional>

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

    // The save dialog over the active window.
    static QCoro::Task<std::optional<QString>> askSavePath(QString fileName, QString mimeType);

private:
    SavePath m_savePath;
    std::shared_ptr<UrlOpener> m_opener;
};

inline const Provider<ShareSheet> shareSheetProvider{[](Ref&) { return std::make_unique<DesktopShareSheet>(); }};

}  // namespace brelvo
