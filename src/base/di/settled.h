#pragma once

// Async providers that build on other async providers: a watched value that is still loading
// rebuilds the caller when it arrives, so until then the caller's run only waits for its end.

#include "base/async/shared_result.h"
#include "base/di/async_element.h"
#include "base/di/async_value.h"
#include "base/di/provider_container.h"

#include <QTimer>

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

// The async provider's value once it has settled, for code outside a build; its failure
// rethrown. The provider is listened to while it loads, so it is not disposed meanwhile.
template <typename T, typename E>
QCoro::Task<T> settledValue(ProviderContainer& container, const detail::AsyncProvider<T, E>& provider)
{
    auto ready = std::make_shared<SharedResult<bool>>();
    const ProviderSubscription held = container.listen(provider, [ready](const AsyncValue<T>& next) {
        // Resumed from the event loop, not inside the provider's own update: the caller may
        // drop the last listener, and the provider with it, as soon as it runs on.
        if (!next.isLoading())
            QTimer::singleShot(0, [ready] { ready->setValue(true); });
    });
    if (container.read(provider).isLoading())
        co_await *ready;
    co_return container.read(provider).value();
}

}  // namespace brelvo
