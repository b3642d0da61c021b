#pragma once

#include <exception>

namespace brelvo {

// Tells an outage apart from a refusal by the server. Every feature asks this before it counts
// a failure against a record or shows it as an error rather than as "offline".
bool isOfflineError(const std::exception_ptr& error);
bool isOfflineError(const std::exception& error);

// The narrower test: the failure's text names a connection-level problem.
bool isConnectionError(const std::exception& error);
bool isConnectionError(const std::exception_ptr& error);

}  // namespace brelvo
