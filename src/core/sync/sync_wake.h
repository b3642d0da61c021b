#pragma once

#include "core/di/provider.h"

namespace brelvo {

// Wakes the sync so that queued changes go at once. This base does nothing; the sync
// coordinator's wake replaces it in the container.
class SyncWake {
public:
    virtual ~SyncWake() = default;
    virtual void now() {}
};

inline const Provider<SyncWake> syncWakeProvider{[](Ref&) { return std::make_unique<SyncWake>(); }};

}  // namespace brelvo
