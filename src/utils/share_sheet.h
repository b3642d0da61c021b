#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

// The platform's way of handing a file made in memory to the user (save it, send it on).
// A sheet the user closes without sharing completes normally; only a real failure throws.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString mimeType, QString text) = 0;
};

}  // namespace brelvo
