#include "error_handlers.h"

#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QThread>

namespace brelvo {

namespace {

ErrorLogger* g_errorLogger = nullptr;
int g_reported = 0;

// Every event of the UI thread (input, paint, timers, queued slots) passes through here. The
// application library cannot subclass the host's QApplication, so it delivers the event itself,
// inside a handler, through Qt's own notification hook.
bool deliverGuarded(void** data)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!g_errorLogger || !application || QThread::currentThread() != application->thread())
        return false;
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    auto* result = static_cast<bool*>(data[2]);
    try {
        *result = application->notify(receiver, event);
    } catch (...) {
        reportInterfaceError(std::current_exception(), receiver->metaObject()->className());
        *result = false;
    }
    return true;
}

}  // namespace

void reportInterfaceError(std::exception_ptr error, const char* where)
{
    // The first report names where it happened; repeats of a failing paint stay one line each.
    if (g_reported++ == 0)
        qCWarning(lcErrors, "Exception caught in %s: %s", where, qPrintable(ErrorLogger::errorText(error)));
    else
        qCWarning(lcErrors, "Another exception was caught: %s", qPrintable(ErrorLogger::errorText(error)));
    if (g_errorLogger)
        g_errorLogger->logError(error);
}

void registerErrorHandlers(ErrorLogger& errorLogger)
{
    if (!g_errorLogger)
        QInternal::registerCallback(QInternal::EventNotifyCallback, deliverGuarded);
    g_errorLogger = &errorLogger;
}

void unregisterErrorHandlers()
{
    if (g_errorLogger)
        QInternal::unregisterCallback(QInternal::EventNotifyCallback, deliverGuarded);
    g_errorLogger = nullptr;
    g_reported = 0;
}

}  // namespace brelvo
