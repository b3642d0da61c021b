#pragma once

// The system's signed HTTPS calls try a connection that failed to open or broke twice more, after
// 250 and then 750 ms on the clock; a time-out or any answer goes to the caller at once.

#include "base/clock.h"
#include "utils/http_client.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <iterator>
#include <type_traits>

namespace brelvo {

inline constexpr std::chrono::milliseconds kTransportRetryPauses[] = {std::chrono::milliseconds(250),
                                                                      std::chrono::milliseconds(750)};

// Runs `attempt` (a coroutine callable) up to three times; the third HttpTransportException
// reaches the caller.
template <typename F>
auto retryingTransportFailures(Clock& clock, F attempt) -> std::invoke_result_t<F&>
{
    for (std::size_t tries = 0;; ++tries) {
        bool transportFailed = false;
        try {
            co_return co_await attempt();
        } catch (const HttpTransportException&) {
            if (tries == std::size(kTransportRetryPauses))
                throw;
            transportFailed = true;
        }
        // co_await is not allowed in a handler.
        if (transportFailed)
            co_await clock.sleep(kTransportRetryPauses[tries]);
    }
}

}  // namespace brelvo
