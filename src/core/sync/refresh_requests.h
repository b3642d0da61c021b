#pragma once

#include "core/di/notifier_provider.h"

namespace brelvo {

// Asks every refresher for fresh data. The state counts the requests; refreshers listen to it
// and start again on each change.
class RefreshRequests : public Notifier<int> {
public:
    void request(bool force = false)
    {
        (void)force;
        setState(state() + 1);
    }

protected:
    int build(Ref&) override { return 0; }
};

inline const NotifierProvider<RefreshRequests> refreshRequestProvider;

}  // namespace brelvo
