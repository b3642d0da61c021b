#pragma once

#include "core/di/provider.h"
#include "utils/debug_logger_service.h"
#include "utils/error_logger.h"

namespace brelvo {

// Start-up overrides it with the logger it made before the container, so that everything logs
// into one list; without the override it is a new, empty log.
inline const Provider<DebugLoggerService> debugLoggerProvider{
    [](Ref&) { return std::make_unique<DebugLoggerService>(); }};

inline const Provider<ErrorLogger> errorLoggerProvider{
    [](Ref& ref) { return std::make_unique<ErrorLogger>(ref.watch(debugLoggerProvider)); }};

}  // namespace brelvo
