#pragma once

#include <exception>

namespace brelvo {

class ErrorLogger;

// Installs the process's error funnel: an exception that escapes an event handler, a timer or a
// slot is reported to the console and `errorLogger`, and the application goes on. Start-up calls it once; a later call points the funnel elsewhere.
void registerErrorHandlers(ErrorLogger& errorLogger);
// An error the interface caught itself (a page that failed to build): reported as the funnel
// reports what escapes a handler.
void reportInterfaceError(std::exception_ptr error, const char* where);

// Tests only: takes the funnel out again.
void unregisterErrorHandlers();

}  // namespace brelvo
