#pragma once

// The integer state each cached inventory record kind has: up by one after each local write and
// each refresh, so its readers read again.

#include "base/di/notifier_provider.h"
#include "core/sync/sync_repository.h"

namespace brelvo {

class StockUpdateCounter : public Notifier<int> {
public:
    void bump() { setState(state() + 1); }

protected:
    int build(Ref&) override { return 0; }
};

// A change's work after its commit, then one more on `counter`.
inline AfterCommit thenBump(ProviderContainer& container, const NotifierProvider<StockUpdateCounter>& counter,
                            AfterCommit first)
{
    return [&container, &counter, first = std::move(first)] {
        if (first)
            first();
        container.read(counter.notifier()).bump();
    };
}

}  // namespace brelvo
