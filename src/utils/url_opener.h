#pragma once

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

// The platform's way of showing an address in an outside application (the system browser), and
// the clipboard that catches it where there is none. Tests put a fake in; none starts a browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the platform took the address; a failure may also throw.
    virtual QCoro::Task<bool> openExternal(QUrl address) = 0;
    virtual void copyToClipboard(const QString& text) = 0;

    // QDesktopServices and the application's clipboard.
    static std::unique_ptr<UrlOpener> desktop();
};

}  // namespace brelvo
