/*
 * Hands addresses to the desktop's default handler and text to the application's clipboard through
 * Qt, behind the UrlOpener interface.
 */
#include "utils/url_opener.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace brelvo {

namespace {

class DesktopUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> openExternal(QUrl address) override { co_return QDesktopServices::openUrl(address); }

    void copyToClipboard(const QString& text) override
    {
        // Without a clipboard the text is silently dropped.
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    }
};

}  // namespace

std::unique_ptr<UrlOpener> UrlOpener::desktop() { return std::make_unique<DesktopUrlOpener>(); }

}  // namespace brelvo
