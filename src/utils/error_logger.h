#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace brelvo {

class AppException;
class DebugLoggerService;

// The one funnel for errors: what escaped the interface's handlers, providers that failed and
// failures that features hand in. Each goes to the console and into the debug log as "AppError".
class ErrorLogger {
public:
    explicit ErrorLogger(DebugLoggerService& logger) : m_logger(logger) {}

    void logError(std::exception_ptr error, const std::optional<QString>& stackTrace = std::nullopt);
    void logAppException(const AppException& exception);

    // What an error says: an AppException's sentence, another exception's what().
    static QString errorText(std::exception_ptr error);

private:
    DebugLoggerService& m_logger;
};

}  // namespace brelvo
