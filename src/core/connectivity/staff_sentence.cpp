/*
 * Turns a caught failure into one sentence for staff, trying the cases in a fixed order; the
 * caller's lead is the last resort and the one outcome that is logged.
 */
#include "core/connectivity/staff_sentence.h"

#include "core/connectivity/offline_error.h"
#include "exceptions/app_exception.h"
#include "utils/error_logger.h"

namespace brelvo {

QString offlineSentence()
{
    return QStringLiteral("This needs the internet. It will work again when you're back online.");
}

QString staffSentence(const std::exception_ptr& failure, const QString& lead, const QLoggingCategory& category)
{
    // Has to come first: rethrowing a null exception_ptr is undefined.
    if (!failure)
        return lead;
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& refusal) {
        return refusal.userMessage();
    } catch (...) {
    }
    if (isOfflineError(failure))
        return offlineSentence();
    qCWarning(category).noquote() << lead << ErrorLogger::errorText(failure);
    return lead;
}

}  // namespace brelvo
