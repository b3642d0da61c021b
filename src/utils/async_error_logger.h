#pragma once

#include "base/di/provider_container.h"

namespace brelvo {

// The container's observer: a provider whose value becomes an error is reported to the
// container's own ErrorLogger.
class AsyncErrorLogger : public ProviderObserver {
public:
    void providerDidFail(ProviderContainer& container, const ProviderBase& provider,
                         const std::exception_ptr& error) override;
};

}  // namespace brelvo
