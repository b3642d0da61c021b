#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

enum class ShareOutcome { shared, dismissed };

// What came of a share: for a file saved, the name it was saved under (which the user may have
// changed from the one proposed).
struct ShareResult {
    ShareOutcome outcome = ShareOutcome::dismissed;
    QString savedName;
};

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
    // The same with the name the file went under; a sheet that cannot tell gives the proposed one.
    virtual QCoro::Task<ShareResult> shareFileWithResult(QByteArray bytes, QString fileName, QString mimeType,
                                                         QString text)
    {
        const QString proposed = fileName;
        const ShareOutcome outcome =
            co_await shareFileWithOutcome(std::move(bytes), std::move(fileName), std::move(mimeType), std::move(text));
        co_return ShareResult{outcome, outcome == ShareOutcome::shared ? proposed : QString()};
    }
};

// What a share that saved a file says: "Saved " and the name it was saved under.
QString savedFileText(const ShareResult& result);

// Shares the file and says through `say` what came of it: the saved text (`failed` false), or
// `failureLead` followed by the reason (`failed` true); nothing when the user cancelled. Never
// throws: answers what came of it, none when it failed.
QCoro::Task<std::optional<ShareResult>> shareSaying(ShareSheet& sheet, QByteArray bytes, QString fileName,
                                                    QString mimeType, QString text, QString failureLead,
                                                    std::function<void(const QString& message, bool failed)> say);

}  // namespace brelvo
