#include "utils/share_sheet.h"

#include "utils/error_logger.h"

namespace brelvo {

QString savedFileText(const ShareResult& result)
{
    return QStringLiteral("Saved ") + result.savedName;
}

QCoro::Task<std::optional<ShareResult>> shareSaying(ShareSheet& sheet, QByteArray bytes, QString fileName,
                                                    QString mimeType, QString text, QString failureLead,
                                                    std::function<void(const QString& message, bool failed)> say)
{
    std::optional<ShareResult> result;
    QString failure;
    try {
        QCoro::Task<ShareResult> sharing =
            sheet.shareFileWithResult(std::move(bytes), std::move(fileName), std::move(mimeType), std::move(text));
        result = co_await std::move(sharing);
    } catch (...) {
        failure = ErrorLogger::errorText(std::current_exception());
    }
    if (!result) {
        if (say)
            say(failureLead + failure, true);
        co_return std::nullopt;
    }
    if (result->outcome == ShareOutcome::shared && say)
        say(savedFileText(*result), false);
    co_return result;
}

}  // namespace brelvo
