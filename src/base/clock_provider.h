#pragma once

#include "base/clock.h"
#include "base/di/provider.h"

#include <memory>

namespace brelvo {

// The clock of everything that lives in the provider container; tests put a fake one in.
inline const Provider<Clock> clockProvider{
    [](Ref&) { return std::shared_ptr<Clock>(&Clock::system(), [](Clock*) {}); }};

}  // namespace brelvo
