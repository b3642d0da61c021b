#pragma once

// The platform's opener as a test sees it: it keeps the addresses it was asked to open and
// opens nothing.

#include "utils/url_opener.h"

#include <QList>
#include <QStringList>
#include <QUrl>

namespace brelvo::test {

class RecordingUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> openExternal(QUrl address) override
    {
        opened << address;
        co_return true;
    }
    void copyToClipboard(const QString& text) override { copied << text; }

    QList<QUrl> opened;
    QStringList copied;
};

}  // namespace brelvo::test
