/*
 * Rethrows the stored exception to recover its type, so an AppException is logged as one and
 * anything else goes to logError as the untouched pointer.
 */
#include "async_error_logger.h"

#include "exceptions/app_exception.h"
#include "utils/logging_providers.h"

namespace brelvo {

void AsyncErrorLogger::providerDidFail(ProviderContainer& container, const ProviderBase&, const std::exception_ptr& error)
{
    ErrorLogger& logger = container.read(errorLoggerProvider);
    try {
        std::rethrow_exception(error);
    } catch (const AppException& exception) {
        logger.logAppException(exception);
    } catch (...) {
        logger.logError(error);
    }
}

}  // namespace brelvo
