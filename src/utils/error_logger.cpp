/*
 * Turns a caught exception into one line of text and sends it to the console as a warning, then to
 * the debug log as "AppError".
 */
#include "error_logger.h"

#include "exceptions/app_exception.h"
#include "utils/debug_logger_service.h"
#include "utils/log_categories.h"

#include <QJsonObject>

namespace brelvo {

QString ErrorLogger::errorText(std::exception_ptr error)
{
    try {
        // Rethrowing a null pointer is undefined, so null skips it and ends as "Unknown error", as
        // a thrown int does.
        if (error)
            std::rethrow_exception(error);
    } catch (const AppException& exception) {
        return exception.userMessage();
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

void ErrorLogger::logError(std::exception_ptr error, const std::optional<QString>& stackTrace)
{
    const QString text = errorText(error);
    qCWarning(lcErrors).noquote() << text + QStringLiteral(", ") + stackTrace.value_or(QStringLiteral("null"));
    // The debug log learns only whether a trace was given; its text goes to the console line
    // alone.
    m_logger.log(QStringLiteral("AppError"), text, QJsonObject{{"hasStackTrace", stackTrace.has_value()}});
}

void ErrorLogger::logAppException(const AppException& exception)
{
    qCWarning(lcErrors).noquote() << exception.userMessage();
    m_logger.log(QStringLiteral("AppError"), exception.userMessage());
}

}  // namespace brelvo
