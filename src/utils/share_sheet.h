#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

enum class ShareOutcome { shared, dismissed };

// The platform's way of handing a file made in memory to the user (save it, send it on).
// A sheet the user closes without sharing completes normally; only a real failure throws.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString mimeType, QString text) = 0;
    // The same, telling a share from a sheet closed without one. A sheet that cannot tell
    // reports every share that did not fail as shared.
    virtual QCoro::Task<ShareOutcome> shareFileWithOutcome(QByteArray bytes, QString fileName, QString mimeType,
                                                           QString text)
    {
        co_await shareFile(std::move(bytes), std::move(fileName), std::move(mimeType), std::move(text));
        co_return ShareOutcome::shared;
    }
};

}  // namespace brelvo
