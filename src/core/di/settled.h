#pragma once

// Async providers that build on other async providers: a watched value that is still loading
// rebuilds the caller when it arrives, so until then the caller's run only waits for its end.

#include "core/async/shared_result.h"
#include "core/di/async_value.h"
#include "core/di/provider_container.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

namespace brelvo {

// The watched value once it has one; its failure rethrown; none while it loads.
template <typename T>
const T* settled(const AsyncValue<T>& value)
{
    if (value.hasError())
        std::rethrow_exception(value.error());
    return value.valueOrNull();
}

// Completes when the run of `ref` is replaced or disposed; the run's result is then dropped.
inline QCoro::Task<void> untilReplaced(Ref& ref)
{
    auto replaced = std::make_shared<SharedResult<bool>>();
    ref.onDispose([replaced] { replaced->setValue(true); });
    co_await *replaced;
}

}  // namespace brelvo
