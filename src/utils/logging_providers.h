#pragma once

#include "base/di/provider.h"
#include "base/di/stream_provider.h"
#include "utils/debug_logger_service.h"
#include "utils/error_logger.h"

#include <QList>

namespace brelvo {

// Start-up overrides it with the logger it made before the container, so that everything logs
// into one list; without the override it is a new, empty log.
inline const Provider<DebugLoggerService> debugLoggerProvider{
    [](Ref&) { return std::make_unique<DebugLoggerService>(); }};

inline const Provider<ErrorLogger> errorLoggerProvider{
    [](Ref& ref) { return std::make_unique<ErrorLogger>(ref.watch(debugLoggerProvider)); }};

// The log for the debug log screen, newest first: what it holds now, then every list the
// logger publishes. Dropped when no screen watches it.
QCoro::Task<void> debugLogsStream(Ref& ref, StreamSink<QList<DebugLogEntry>> sink);
inline const StreamProvider<QList<DebugLogEntry>> debugLogsStreamProvider{AutoDispose, &debugLogsStream};

}  // namespace brelvo
